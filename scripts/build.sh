#!/usr/bin/env bash
# Configures and builds the game, the content, the tests and the benchmarks into build/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KNEAD_BUILD_DIR:-$here/build}"
werror="${KNEAD_WERROR:-OFF}"
jobs="$(nproc 2>/dev/null || echo 2)"
# A C++ compile here takes up to about 1 GB: no more jobs than the free memory holds, so a busy
# or small machine is not pushed into swapping or the out-of-memory killer.
avail_kb="$(awk '/MemAvailable/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)"
mem_jobs=$(( avail_kb / 1048576 ))
[ "$mem_jobs" -lt 1 ] && mem_jobs=1
[ "$mem_jobs" -lt "$jobs" ] && jobs="$mem_jobs"
jobs="${KNEAD_JOBS:-$jobs}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKNEAD_WERROR="$werror" >/dev/null
cmake --build "$build" -j "$jobs"
