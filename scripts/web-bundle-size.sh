#!/usr/bin/env bash
# The web bundle's download size: what a browser fetches from the site scripts/web.sh builds,
# each file as the server sends it (its gzip -9 copy, pictures as they are), in bytes.
#   scripts/web-bundle-size.sh [SITE]                 SITE defaults to build-web/site
#   scripts/web-bundle-size.sh --content DIR [SITE]   the same with the content folder DIR packed
#                                                     in place of the site's knead.data (packed
#                                                     as web.sh packs it), to weigh new content
#                                                     without a web build
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
content=""
if [[ "${1:-}" == "--content" ]]; then
    content="$(readlink -f "${2:?--content needs a folder}")"
    shift 2
fi
site="${1:-$here/build-web/site}"
[[ -d "$site" ]] || { echo "web-bundle-size: no site at $site (scripts/web.sh builds it)" >&2; exit 2; }
tmp="$(mktemp -d "${TMPDIR:-/tmp}/knead-bundle.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

gz() { gzip -9 -n -c "$1" | wc -c; }
files=(knead.html index.html knead.js knead.wasm knead.data knead.webmanifest knead-sw.js
       legal/terms.html legal/privacy.html icon-192.png icon-512.png)
total=0
printf '%-20s %12s %12s\n' file raw sent
for f in "${files[@]}"; do
    src="$site/$f"
    if [[ "$f" == knead.data && -n "$content" ]]; then
        packager="$(dirname "$(readlink -f "$(command -v emcc)")")/tools/file_packager.py"
        [[ -f "$packager" ]] || packager=/usr/share/emscripten/tools/file_packager.py
        (cd "$tmp" && python3 "$packager" knead.data --preload "$content@/content" \
            --js-output=knead-data.js >packager.log 2>&1) || { cat "$tmp/packager.log" >&2; exit 1; }
        src="$tmp/knead.data"
    fi
    [[ -f "$src" ]] || { echo "web-bundle-size: $src is missing" >&2; exit 1; }
    raw=$(wc -c <"$src")
    case "$f" in *.png) sent=$raw ;; *) sent=$(gz "$src") ;; esac
    total=$((total + sent))
    printf '%-20s %12d %12d\n' "$f" "$raw" "$sent"
done
printf '%-20s %12s %12d  (%.2f MB)\n' all "" "$total" "$(awk -v t="$total" 'BEGIN{print t/1e6}')"
