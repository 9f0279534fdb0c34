#!/usr/bin/env bash
# Builds everything with clang's AddressSanitizer and UndefinedBehaviorSanitizer (every UB check,
# float-cast-overflow included, each one fatal) into build-asan/ and runs every test there, the
# fuzz targets' smoke runs included. Slower than scripts/test.sh; for hunting memory faults.
# Leak reports from the GL driver and the JVM are suppressed (tests/sanitize/lsan.supp).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KNEAD_FUZZ_BUILD_DIR:-$here/build-asan}"
# The tools the tests use (the glTF validator) go into this build folder.
KNEAD_BUILD_DIR="$build" bash "$here/scripts/setup.sh"
export KNEAD_FUZZ_BUILD_DIR="$build"
bash "$here/scripts/fuzz.sh" --configure
jobs="${SANITIZE_JOBS:-$(nproc 2>/dev/null || echo 2)}"
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:handle_segv=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tests/sanitize/lsan.supp:print_suppressions=0}"
# Mesa unloads its driver when a display closes, and LeakSanitizer, reporting at exit, then sees
# the driver's allocations without a module name to suppress by: loaded first, it stays.
preload=""
for lib in /usr/lib/*-linux-gnu/dri/swrast_dri.so /usr/lib/*-linux-gnu/libEGL_mesa.so.0 \
           /usr/lib/*-linux-gnu/libGLX_mesa.so.0; do
  if [ -e "$lib" ]; then preload="${preload:+$preload:}$lib"; fi
done
if [ -n "$preload" ]; then export LD_PRELOAD="$preload${LD_PRELOAD:+:$LD_PRELOAD}"; fi
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 900
