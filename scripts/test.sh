#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test, a smoke run of each fuzz
# target on its seed corpus (clang with the address and undefined-behaviour sanitizers, in
# build-asan/; scripts/fuzz.sh) and the browser tests (the web build in build-web/, played in
# headless Chromium; tests/web/run.sh). KNEAD_FUZZ_SMOKE=0 and KNEAD_WEB_TESTS=0 leave those out.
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
# The web build compiles the same sources for the browser and packs the content the native
# build has just generated.
web=0
if [ "${KNEAD_WEB_TESTS:-1}" != 0 ]; then
  KNEAD_CONTENT_DIR="$build/bin/content" KNEAD_NATIVE_KNEAD="$build/bin/knead" KNEAD_JOBS="${KNEAD_JOBS:-$jobs}" \
    bash "$here/tests/web/run.sh" || web=$?
fi
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 600
if [ "$smoke" -ne 0 ]; then
  echo "test: the fuzz smoke runs failed (see above)" >&2
  exit "$smoke"
fi
if [ "$web" -ne 0 ]; then
  echo "test: the browser tests failed (see above)" >&2
  exit "$web"
fi
