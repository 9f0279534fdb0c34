#!/usr/bin/env bash
# Sets up a fresh machine, builds the game and plays it: in a window where there is a display,
# otherwise a headless demo run that prints what happened. Extra arguments go to knead.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
build="${KNEAD_BUILD_DIR:-$here/build}"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}${SDL_VIDEODRIVER:-}" ]; then
  exec "$build/bin/knead" "$@"
elif [ $# -gt 0 ]; then
  echo "No display: running knead --headless $*"
  exec "$build/bin/knead" --headless "$@"
else
  # The demo: the bot plays a whole level, printing the level's line and the run's summary, in
  # a scratch data folder so the player's own save is left alone.
  echo "No display: the bot plays one level headless (knead --headless --bot perfect --levels 1)."
  data="$(mktemp -d)"
  trap 'rm -rf "$data"' EXIT
  "$build/bin/knead" --headless --bot perfect --levels 1 --data-dir "$data"
fi
