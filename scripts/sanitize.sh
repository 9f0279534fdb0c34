#!/usr/bin/env bash
# Builds everything with clang's AddressSanitizer and UndefinedBehaviorSanitizer (every UB check,
# float-cast-overflow included, each one fatal) into build-asan/ and runs every test there, the
# fuzz targets' smoke runs included. Slower than scripts/test.sh; for hunting memory faults.
# Leak reports from the GL driver and the JVM are suppressed (tests/sanitize/lsan.supp).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"
build="${KNEAD_FUZZ_BUILD_DIR:-$here/build-asan}"
export KNEAD_FUZZ_BUILD_DIR="$build"
bash "$here/scripts/fuzz.sh" --configure
jobs="${SANITIZE_JOBS:-$(nproc 2>/dev/null || echo 2)}"
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:handle_segv=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tests/sanitize/lsan.supp:print_suppressions=0}"
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 900
