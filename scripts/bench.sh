#!/usr/bin/env bash
# Builds and runs the benchmarks. Extra arguments go to the benchmark runner
# (for example --benchmark_filter=Texture).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
build="${KNEAD_BUILD_DIR:-$here/build}"
exec "$build/bin/knead_bench" "$@"
