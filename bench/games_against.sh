#!/usr/bin/env bash
# Whole games a second of two builds of the game, side by side in one run: each plays the
# same games on the same core in turn (alternating, so a busy moment of the machine falls on
# both), and the pages' checksums must agree. Prints each build's games a second, the median
# of its runs and the ratio of the medians.
# Usage: bench/games_against.sh OTHER_BUILD_DIR [THIS_BUILD_DIR] [GAMES] [ROUNDS] [CORE]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
other=${1:?usage: bench/games_against.sh OTHER_BUILD_DIR [THIS_BUILD_DIR] [GAMES] [ROUNDS] [CORE]}
this=${2:-$here/build}
games=${3:-2000}
rounds=${4:-5}
core=${5:-0}
for b in "$other" "$this"; do
  [ -x "$b/bench/korvane_games" ] || { echo "no $b/bench/korvane_games: build first" >&2; exit 1; }
done
command -v taskset >/dev/null || { echo "taskset is not installed (apt-get install util-linux)" >&2; exit 1; }

play() {  # BUILD: one run; prints games a second, then the checksum line
  taskset -c "$core" "$1/bench/korvane_games" --games "$games" | awk '
    /games a second/ { for (i = 1; i <= NF; ++i) if ($i == "games" && $(i + 1) == "a") rate = $(i - 1) }
    /checksum/ { sum = $3 }
    END { print rate, sum }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

other_rates=() this_rates=()
for ((r = 1; r <= rounds; ++r)); do
  read -r a sum_a < <(play "$other")
  read -r b sum_b < <(play "$this")
  [ "$sum_a" = "$sum_b" ] || { echo "the pages differ after $games games: $sum_a against $sum_b" >&2; exit 1; }
  echo "round $r: $a against $b games a second"
  other_rates+=("$a") this_rates+=("$b")
done
m_other=$(printf '%s\n' "${other_rates[@]}" | median)
m_this=$(printf '%s\n' "${this_rates[@]}" | median)
echo "median: $other $m_other games a second, $this $m_this games a second, ratio $(awk -v a="$m_other" -v b="$m_this" 'BEGIN { printf "%.2f", b / a }')"
