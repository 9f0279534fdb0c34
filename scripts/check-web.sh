#!/usr/bin/env bash
# Checks that the game's C++ still compiles with the web toolchain (em++: clang 14, libc++ 13).
#
# Syntax-only: nothing is linked and no Emscripten system library is built, so it runs offline
# on Debian's emscripten package. Every .cpp and .h of the checked folders is compiled on its
# own (headers too, so one that relies on what was included before it is caught).
# SDL2, libcurl, libepoxy and JNI come from Debian's desktop headers, only so that the project
# code around them is checked; OpenAL and GL come from Emscripten. A file needing a library whose
# headers are not installed is skipped and listed.
# Usage: scripts/check-web.sh [file ...]   (no arguments: every checked folder)
#        WEBCHECK_HEADERS=0 checks only the .cpp files (about half the time);
#        WEBCHECK_FLAGS="..." adds compiler flags.
# Exit status: 0 all compiled, 1 some file failed, 2 the toolchain is missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

emxx="${EMXX:-em++}"
if ! command -v "$emxx" >/dev/null 2>&1; then
    echo "check-web: $emxx not found (apt-get install emscripten)" >&2
    exit 2
fi
# Debian's package ships a prebuilt, frozen sysroot in its default cache; another EM_CACHE
# would be empty and em++ refuses to fill it.
unset EM_CACHE
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

tmp="$(mktemp -d "${TMPDIR:-/tmp}/knead-check-web.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

# knead/BuildConfig.h as CMake writes it with the default (empty) settings.
version="$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt | head -n1)"
mkdir -p "$tmp/generated/knead"
sed -e "s|@PROJECT_VERSION@|${version}|" -e "s|@CMAKE_SOURCE_DIR@|${here}|" -e 's|@[A-Z_]*@||' \
    engine/app/BuildConfig.h.in >"$tmp/generated/knead/BuildConfig.h"

# Library headers are linked one by one into a folder of our own: adding /usr/include (or its
# multiarch folder) would put glibc's headers in front of Emscripten's.
sys="$tmp/sys"
mkdir -p "$sys"
missing=()
link() {  # link NAME PATH...: the first PATH that exists becomes $sys/NAME
    local name="$1" p
    shift
    for p in "$@"; do
        if [[ -e "$p" ]]; then
            mkdir -p "$(dirname "$sys/$name")"
            ln -s "$p" "$sys/$name"
            return 0
        fi
    done
    return 1
}
link nlohmann /usr/include/nlohmann || missing+=('nlohmann/')
link tiny_gltf.h /usr/include/tiny_gltf.h || missing+=('tiny_gltf\.h')
link stb /usr/include/stb || missing+=('stb')
# meshoptimizer: only the content generator (native, at build time) uses it.
link meshoptimizer.h /usr/include/meshoptimizer.h || missing+=('meshoptimizer\.h')
link curl /usr/include/curl /usr/include/*-linux-gnu/curl || missing+=('curl/')
link epoxy /usr/include/epoxy || missing+=('epoxy/')
# SDL2: <SDL.h> and <SDL2/SDL.h>, and the per-architecture config Debian's SDL_config.h includes.
if link SDL2 /usr/include/SDL2 && link sdlconfig/SDL2 /usr/include/*-linux-gnu/SDL2; then
    :
else
    missing+=('SDL')
fi
jdk=/usr/lib/jvm/default-java/include
[[ -f "$jdk/jni.h" ]] || missing+=('jni\.h')

# -w: only errors matter here; the native build owns the warnings.
flags=(-std=c++20 -fsyntax-only -w -I. -I"$tmp/generated" -Icontent/generator
       -isystem "$sys" -isystem "$sys/stb" -isystem /usr/include/bullet)
# -I, not -isystem: Emscripten's own (SDL 1) SDL.h sits in a system folder searched earlier.
[[ -e "$sys/SDL2" ]] && flags+=(-I"$sys/SDL2" -isystem "$sys/sdlconfig")
[[ -f "$jdk/jni.h" ]] && flags+=(-isystem "$jdk" -isystem "$jdk/linux")
[[ -d /usr/include/bullet ]] || missing+=('bt[A-Za-z]*\.h')
read -r -a extra <<<"${WEBCHECK_FLAGS:-}"
flags+=("${extra[@]}")

# True when the file or a project header it includes (transitively) needs a missing library.
declare -A seen
needs_missing() {
    local file="$1" inc
    [[ -n "${seen[$file]:-}" ]] && return 1
    seen[$file]=1
    grep -qE "#include *[<\"]($(IFS='|'; echo "${missing[*]}"))" "$file" && return 0
    while IFS= read -r inc; do
        for inc in "$inc" "content/generator/$inc"; do
            [[ -f "$inc" ]] && needs_missing "$inc" && return 0
        done
    done < <(sed -n 's/^ *# *include *"\([^"]*\)".*/\1/p' "$file")
    return 1
}

folders=(engine game content/generator app)
if (($#)); then
    files=("$@")
else
    if [[ "${WEBCHECK_HEADERS:-1}" == 0 ]]; then
        mapfile -t files < <(find "${folders[@]}" -name '*.cpp' | sort)
    else
        mapfile -t files < <(find "${folders[@]}" \( -name '*.cpp' -o -name '*.h' \) | sort)
    fi
fi
list="$tmp/files"
: >"$list"
skipped=()
for f in "${files[@]}"; do
    seen=()
    if ((${#missing[@]})) && needs_missing "$f"; then
        skipped+=("$f")
    else
        printf '%s\0' "$f" >>"$list"
    fi
done

mkdir -p "$tmp/logs"
printf '%s\0' "${flags[@]}" >"$tmp/flags"
export emxx tmp
check_one() {
    local f="$1" log flags=()
    mapfile -d '' -t flags <"$tmp/flags"
    log="$tmp/logs/$(printf '%s' "$f" | tr '/' '_').log"
    if ! "$emxx" "${flags[@]}" -x c++ "$f" >"$log" 2>&1; then
        echo "FAIL $f"
        grep -v '^em++: error: .* failed (returned' "$log"
        return 1
    fi
}
export -f check_one

count="$(tr -cd '\0' <"$list" | wc -c)"
jobs="$(nproc 2>/dev/null || echo 2)"
status=0
xargs -0 -r -P "$jobs" -n 1 bash -c 'check_one "$0"' <"$list" >"$tmp/out" 2>&1 || status=1
cat "$tmp/out"
failed="$(grep -c '^FAIL ' "$tmp/out" || true)"

if ((${#skipped[@]})); then
    echo "check-web: skipped (library headers not installed): ${skipped[*]}"
fi
echo "check-web: em++ $("$emxx" -dumpversion); checked $count files, $failed failed"
exit "$status"
