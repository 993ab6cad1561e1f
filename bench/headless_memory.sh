#!/usr/bin/env bash
# Peak memory of a long headless session against a short one: whole games of board 3 one after
# the other on one headless machine (bench/games/whole_games.cpp), every sound written to
# sound.log as it is queued, as the automation mode does. The peaks should be the same within
# 1 MiB however many games are played. Also prints the games a second of each run.
# Usage: bench/headless_memory.sh [BUILD_DIR] [LONG_GAMES] [SHORT_GAMES]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build}
long=${2:-10000}
short=${3:-10}
games=$build/bench/korvane_games
[ -x "$games" ] || { echo "no $games: build first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed (apt-get install time)" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run() {  # GAMES: plays them; their line, the peak resident size and the sound.log lines
  /usr/bin/time -v "$games" --games "$1" --out "$out/$1" 2>"$out/time-$1" >"$out/games-$1"
  sed 's/^/  /' "$out/games-$1"
  peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$out/time-$1")
  echo "  peak memory $peak KiB, sound.log $(wc -l <"$out/$1/sound.log") lines"
}

echo "== $short games"
run "$short"
short_kib=$peak
echo "== $long games"
run "$long"
long_kib=$peak
awk -v a="$short_kib" -v b="$long_kib" -v n="$long" -v m="$short" 'BEGIN {
  d = b - a
  printf "== %d games against %d: peak memory %+d KiB (%s 1 MiB)\n", n, m, d, (d <= 1024 && d >= -1024) ? "within" : "NOT within"
  exit (d <= 1024 && d >= -1024) ? 0 : 1
}'
