#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer with
# float-cast-overflow) into build-asan/, the build scripts/sanitize.sh tests in, and runs them.
#   scripts/fuzz.sh TARGET SECONDS   fuzz one target (e.g. scene) for SECONDS; its growing corpus
#                                    is build-asan/corpus/TARGET, faults go to build-asan/findings/TARGET
#   scripts/fuzz.sh --smoke          every target for a short fixed number of runs on its seeds
#   scripts/fuzz.sh --list           the target names
#   scripts/fuzz.sh --configure      only configure the build folder (scripts/sanitize.sh uses it)
# KNEAD_FUZZ_BUILD_DIR picks another build folder; FUZZ_JOBS the build's parallel jobs.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KNEAD_FUZZ_BUILD_DIR:-$here/build-asan}"
jobs="${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}"
targets="$(cd "$here/tests/fuzz" && ls fuzz_*.cpp | sed 's/^fuzz_//;s/\.cpp$//' | tr '\n' ' ')"

usage() {
  sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
}

# One configuration for fuzzing and for the sanitizer test run, so the two share their objects.
# The engine's libraries also carry libFuzzer's coverage hooks (tests/fuzz/CMakeLists.txt).
configure() {
  local flags="-fsanitize=address,undefined,float-cast-overflow"
  flags="$flags -fno-sanitize-recover=all -fno-omit-frame-pointer"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DKNEAD_FUZZ=ON -DKNEAD_BUILD_TESTS=ON -DKNEAD_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
}

build_fuzzers() {
  configure
  cmake --build "$build" --target knead_fuzzers -j "$jobs"
}

[ $# -ge 1 ] || usage
case "$1" in
  --list) echo "$targets" | tr ' ' '\n' | sed '/^$/d'; exit 0 ;;
  --configure) configure; exit 0 ;;
  --smoke)
    bash "$here/scripts/setup.sh"
    build_fuzzers
    cd "$build"
    ctest -L fuzz --output-on-failure -j "$jobs"
    ;;
  -h|--help) usage ;;
  *)
    [ $# -eq 2 ] || usage
    target="$1" seconds="$2"
    case " $targets " in *" $target "*) ;; *) echo "fuzz: no target \"$target\" (see --list)" >&2; exit 2 ;; esac
    case "$seconds" in ''|*[!0-9]*) echo "fuzz: SECONDS must be a whole number" >&2; exit 2 ;; esac
    bash "$here/scripts/setup.sh"
    build_fuzzers
    corpus="$build/corpus/$target" findings="$build/findings/$target"
    mkdir -p "$corpus" "$findings"
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    cd "$build"
    exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=2048 -timeout=30 \
      -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" "$here/tests/fuzz/corpus/$target"
    ;;
esac
