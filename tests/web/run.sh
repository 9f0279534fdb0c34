#!/usr/bin/env bash
# Builds the web build (scripts/web.sh) and runs the browser tests in headless Chromium.
# Needs Debian's chromium and emscripten packages and the npm registry (playwright-core, kept
# in build-web/node). KNEAD_WEB_SKIP_BUILD=1 tests the folder as it is.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${KNEAD_WEB_DIR:-$here/build-web}"
export KNEAD_WEB_DIR="$out"
chromium="${KNEAD_CHROMIUM:-/usr/bin/chromium}"
[[ -x "$chromium" ]] || { echo "web tests: $chromium not found (apt-get install chromium)" >&2; exit 2; }
command -v node >/dev/null || { echo "web tests: node not found" >&2; exit 2; }

node_dir="$out/node"
if [[ ! -f "$node_dir/node_modules/playwright-core/package.json" ]]; then
    mkdir -p "$node_dir"
    [[ -f "$node_dir/package.json" ]] || echo '{"name":"knead-web-tests","private":true}' >"$node_dir/package.json"
    (cd "$node_dir" && npm install --no-audit --no-fund --silent playwright-core@1.66.1)
fi
[[ "${KNEAD_WEB_SKIP_BUILD:-0}" == 1 ]] || bash "$here/scripts/web.sh"
KNEAD_WEB_NODE="$node_dir" KNEAD_CHROMIUM="$chromium" exec node "$here/tests/web/browser-test.mjs"
