#!/usr/bin/env bash
# Makes the README's pictures, docs/clock.png and docs/events.png, from the end-to-end test's screenshots.
#
# Run:  scripts/screenshots.sh [ARTIFACT_DIR]   (default build/windows/e2e-artifacts)
# The screenshots come from tests/e2e/clock_e2e.sh (ctest -R clock_e2e in the Windows build),
# which must have got past its Events dialog step. The clock is its first-run look, framed,
# doubled in size pixel for pixel; the Events dialog is shown as it opens over the clock.
set -euo pipefail
cd "$(dirname "$0")/.."
art=${1:-build/windows/e2e-artifacts}

# The rectangle "x y w h" of window $2 (clock, events) in screenshot $1, from windows.txt.
rect() {
    local r
    r=$(awk -v shot="$1" -v what="$2" '$1 == shot && $2 == what {print $3, $4, $5, $6; exit}' \
        "$art/windows.txt" 2>/dev/null) || true
    [ -n "$r" ] || { echo "screenshots: no $2 window noted for $1 in $art/windows.txt" >&2; exit 1; }
    echo "$r"
}

# Black around the crop stands for the empty screen; no time stamps, so that a picture that
# did not change gives the same file.
write_png() { convert "$@" -strip -define png:exclude-chunks=date,time "$out"; }

read -r x y w h <<<"$(rect 03-first-run clock)"
out=docs/clock.png
write_png "$art/03-first-run.png" -crop "${w}x${h}+${x}+${y}" +repage -bordercolor black -border 4 -sample 200%

read -r cx cy cw ch <<<"$(rect 05-events clock)"
read -r dx dy dw dh <<<"$(rect 05-events events)"
left=$((cx < dx ? cx : dx)) top=$((cy < dy ? cy : dy))
right=$((cx + cw > dx + dw ? cx + cw : dx + dw)) bottom=$((cy + ch > dy + dh ? cy + ch : dy + dh))
out=docs/events.png
write_png "$art/05-events.png" -crop "$((right - left))x$((bottom - top))+${left}+${top}" +repage \
    -bordercolor black -border 6

echo "docs/clock.png and docs/events.png made from $art"
