#!/usr/bin/env bash
# Configures and builds the game, the content, the tests and the benchmarks into build/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KNEAD_BUILD_DIR:-$here/build}"
werror="${KNEAD_WERROR:-OFF}"
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKNEAD_WERROR="$werror" >/dev/null
cmake --build "$build" -j "$jobs"
