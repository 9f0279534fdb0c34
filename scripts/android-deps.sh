#!/usr/bin/env bash
# Unpacks the sources the Android build compiles into DIR (app/android/build.gradle runs this
# before each build; it does nothing once DIR holds them):
# - SDL2's own source release, of the version the game builds with everywhere (Debian's libsdl2,
#   2.26.5): its C sources, and its Java glue (android-project/.../org/libsdl/app), which
#   Debian's source package leaves out. The archive is checked against SDL2_SHA256 (the
#   knead.sdl2.sha256 Gradle property); without one, the archive's digest is printed to be
#   compared with the one published with the release, and the build stops.
# - Bullet and OpenAL Soft from Debian's source packages (apt-get source, as scripts/web.sh).
# - The header-only libraries and libcurl's headers as Debian installs them (scripts/setup.sh).
# Usage: scripts/android-deps.sh DIR [SDL2_SHA256]
set -euo pipefail
dir="${1:?usage: android-deps.sh DIR [SDL2_SHA256]}"
want="${2:-}"
sdl_version=2.26.5
mkdir -p "$dir/src" "$dir/include"
dir="$(cd "$dir" && pwd)"

if [[ ! -f "$dir/SDL2/CMakeLists.txt" ]]; then
    archive="$dir/src/SDL2-$sdl_version.tar.gz"
    if [[ ! -f "$archive" ]]; then
        curl -fsSL --proto '=https' --tlsv1.2 -o "$archive.part" \
            "https://github.com/libsdl-org/SDL/releases/download/release-$sdl_version/SDL2-$sdl_version.tar.gz"
        mv "$archive.part" "$archive"
    fi
    got="$(sha256sum "$archive" | cut -d' ' -f1)"
    if [[ -z "$want" ]]; then
        echo "android-deps: SDL2-$sdl_version.tar.gz has the SHA-256 $got" >&2
        echo "android-deps: compare it with the digest published with SDL2 $sdl_version, then set" >&2
        echo "android-deps: knead.sdl2.sha256=$got in app/android/gradle.properties" >&2
        exit 3
    fi
    if [[ "$got" != "$want" ]]; then
        echo "android-deps: SDL2-$sdl_version.tar.gz has the SHA-256 $got, not $want; removed" >&2
        rm -f "$archive"
        exit 3
    fi
    rm -rf "$dir/src/SDL2-$sdl_version"
    tar -xzf "$archive" -C "$dir/src"
    rm -rf "$dir/SDL2"
    mv "$dir/src/SDL2-$sdl_version" "$dir/SDL2"
fi
glue="$dir/SDL2/android-project/app/src/main/java/org/libsdl/app"
[[ -f "$glue/SDLActivity.java" ]] || { echo "android-deps: $glue/SDLActivity.java is missing" >&2; exit 1; }
rm -rf "$dir/sdl2-java"
mkdir -p "$dir/sdl2-java/org/libsdl"
cp -r "$glue" "$dir/sdl2-java/org/libsdl/app"

# debian_source PACKAGE NAME: Debian's source of PACKAGE, unpacked as DIR/NAME.
debian_source() {
    local pkg="$1" name="$2" found
    [[ -f "$dir/$name/CMakeLists.txt" ]] && return 0
    (cd "$dir/src" && apt-get source -q "$pkg" >/dev/null) || {
        echo "android-deps: apt-get source $pkg failed (a deb-src line for the mirror is needed)" >&2
        exit 2
    }
    found="$(find "$dir/src" -maxdepth 1 -type d -name "$pkg-*" | head -n1)"
    rm -rf "$dir/$name"
    mv "$found" "$dir/$name"
}
debian_source bullet bullet
debian_source openal-soft openal-soft

for inc in nlohmann stb; do
    [[ -d "$dir/include/$inc" ]] || cp -rL "/usr/include/$inc" "$dir/include/$inc"
done
# libcurl's headers sit in the machine's multiarch folder; they are the same for every target.
curl_h="$(find /usr/include -path '*/curl/curl.h' -print -quit)"
[[ -n "$curl_h" ]] || { echo "android-deps: libcurl's headers are missing (libcurl4-openssl-dev)" >&2; exit 2; }
[[ -d "$dir/include/curl" ]] || cp -rL "$(dirname "$curl_h")" "$dir/include/curl"
[[ -f "$dir/include/tiny_gltf.h" ]] || cp -L /usr/include/tiny_gltf.h "$dir/include/tiny_gltf.h"
echo "android-deps: the sources are in $dir"
