#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test, and a smoke run of each fuzz
# target on its seed corpus (clang with the address and undefined-behaviour sanitizers, in
# build-asan/; scripts/fuzz.sh). KNEAD_FUZZ_SMOKE=0 leaves the smoke runs out.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
build="${KNEAD_BUILD_DIR:-$here/build}"
jobs="$(nproc 2>/dev/null || echo 2)"
# The fuzz smoke runs go first, so the test summary below is the last thing printed.
smoke=0
if [ "${KNEAD_FUZZ_SMOKE:-1}" != 0 ]; then
  bash "$here/scripts/fuzz.sh" --smoke || smoke=$?
fi
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 600
if [ "$smoke" -ne 0 ]; then
  echo "test: the fuzz smoke runs failed (see above)" >&2
  exit "$smoke"
fi
