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
else
  echo "No display: running the headless demo (knead --headless)."
  exec "$build/bin/knead" --headless "$@"
fi
