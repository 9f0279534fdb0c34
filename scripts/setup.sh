#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, test and run; quiet when all is there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git python3
  libsdl2-dev libepoxy-dev libgl-dev libgles-dev libegl-dev libgl1-mesa-dri
  libbullet-dev libopenal-dev libopenal1
  nlohmann-json3-dev libtinygltf-dev libstb-dev libcurl4-openssl-dev libmeshoptimizer-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core default-jdk-headless groovy xvfb xauth
  emscripten dpkg-dev chromium brotli
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# Node and npm run the glTF validator test; the image may bring its own node.
if ! command -v npm >/dev/null 2>&1; then missing+=(nodejs npm); fi

# The web build compiles SDL2 and Bullet from Debian's own source packages (apt-get source),
# which needs a deb-src entry for the mirror the binary packages come from.
# Both ways of writing the sources are taken: deb822 files (debian.sources) and one-line
# entries (sources.list).
need_update=0
if ! grep -Eqs '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/*; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    src_list=/etc/apt/sources.list.d/knead-deb-src.sources
    echo "Adding a deb-src entry for Debian's mirror ($src_list)"
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $SUDO tee "$src_list" >/dev/null
    need_update=1
  elif grep -Eqs '^deb ' /etc/apt/sources.list; then
    src_list=/etc/apt/sources.list.d/knead-deb-src.list
    echo "Adding a deb-src entry for Debian's mirror ($src_list)"
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $SUDO tee "$src_list" >/dev/null
    need_update=1
  fi
fi

if [ ${#missing[@]} -gt 0 ] || [ "$need_update" -eq 1 ]; then
  $SUDO apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The Khronos glTF validator (npm package gltf-validator), into the build folder, where the
# content test that checks every generated .glb looks for it.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KNEAD_BUILD_DIR:-$here/build}"
validator="$build/tools/gltf-validator"
GLTF_VALIDATOR_VERSION=2.0.0-dev.3.10
if [ ! -f "$validator/node_modules/gltf-validator/package.json" ] ||
   ! grep -q "\"version\": \"$GLTF_VALIDATOR_VERSION\"" "$validator/node_modules/gltf-validator/package.json"; then
  echo "Installing gltf-validator $GLTF_VALIDATOR_VERSION into $validator"
  mkdir -p "$validator"
  npm install --prefix "$validator" --no-audit --no-fund --silent --no-save "gltf-validator@$GLTF_VALIDATOR_VERSION" >/dev/null
fi
