#!/usr/bin/env bash
# Compares two folders of screenshots of the same names (e.g. the shot tests' KNEAD_SHOTS_DIR
# before and after a change), picture by picture: the RMS difference (0..1 of full scale) and the
# share of pixels that differ by more than FUZZ (default 4 %) of full scale. Needs ImageMagick.
# Exit status 1 when a picture is missing from AFTER or has another size.
# Usage: scripts/compare-shots.sh BEFORE AFTER [FUZZ]
set -uo pipefail
before="${1:?usage: compare-shots.sh BEFORE AFTER [FUZZ]}"
after="${2:?usage: compare-shots.sh BEFORE AFTER [FUZZ]}"
fuzz="${3:-4%}"
command -v compare >/dev/null || { echo "compare-shots: ImageMagick's compare is missing" >&2; exit 2; }
status=0
printf '%-34s %10s %12s\n' picture rms "off>$fuzz"
for a in "$before"/*.png; do
    name="$(basename "$a")"
    b="$after/$name"
    if [[ ! -f "$b" ]]; then echo "$name: missing from $after"; status=1; continue; fi
    if [[ "$(identify -format '%wx%h' "$a")" != "$(identify -format '%wx%h' "$b")" ]]; then
        echo "$name: sizes differ"; status=1; continue
    fi
    rms="$(compare -metric RMSE "$a" "$b" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')"
    off="$(compare -metric AE -fuzz "$fuzz" "$a" "$b" null: 2>&1 | cut -d' ' -f1)"
    total="$(identify -format '%[fx:w*h]' "$a")"
    printf '%-34s %10.5f %11.3f%%\n' "$name" "$rms" "$(awk -v o="$off" -v t="$total" 'BEGIN{print 100*o/t}')"
done
exit $status
