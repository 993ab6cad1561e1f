#!/bin/sh
# Paints the emblem and palette pictures of docs/ from a game on board 7 (the possible moves
# shown), run headless: the board at 1x and 3x, and as a deuteranope sees it in both palettes.
#   tools/palette/docs_shots.sh [BUILD_DIR]
set -e
build=${1:-build}
docs=$(dirname "$0")/../../docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/game"
cp "$build"/pictures/KORVANE.OV? "$work/game/"
cat > "$work/board7.txt" <<'SCRIPT'
idle
key 7
idle
key Space
idle
key p
wait 3
shot board page0
SCRIPT
"$build/korvane" --headless --script "$work/board7.txt" --dir "$work/game" --out "$work" --clock 09:15:00.00
check=$build/tools/palette/palette_check
cp "$work/board.png" "$docs/board-emblems.png"
"$check" --render "$work/board.png" "$docs/board-emblems-3x.png" --scale 3
"$check" --render "$work/board.png" "$docs/palette-contrast.png" --palette contrast
"$check" --render "$work/board.png" "$docs/deuteranopia-classic.png" --vision deuteranopia
"$check" --render "$work/board.png" "$docs/deuteranopia-contrast.png" --palette contrast --vision deuteranopia
