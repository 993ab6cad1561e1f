#!/usr/bin/env bash
# Whole-process figures of the windowed game under a virtual X server:
#   - time from launch to the first frame of graphics,
#   - CPU used while the game waits for a key (over 10 s; goal: at most 1% of one core),
#   - peak memory,
#   - pacing of a fixed sequence of the game's waits against the clock (goal: within one
#     display frame, 16.7 ms, over 60 s),
#   - how soon clicks and tones are heard after they are given, and whether whole.
# The first three are of the game itself; the last two of korvane_desktop_bench.
# Usage: bench/desktop/window_bench.sh [BUILD_DIR] [PACING_SECONDS] [SOUND_SECONDS]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$here/build}
pacing_seconds=${2:-60}
sound_seconds=${3:-20}
korvane=$build/korvane
desktop_bench=$build/bench/korvane_desktop_bench
for program in "$korvane" "$desktop_bench"; do
  [ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
done
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed" >&2; exit 1; }

if [ -z "${KORVANE_BENCH_INNER:-}" ]; then
  exec env KORVANE_BENCH_INNER=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
    xvfb-run -a -s '-screen 0 1920x1080x24' "$0" "$build" "$pacing_seconds" "$sound_seconds"
fi

gamedir=$(mktemp -d)
trap 'rm -rf "$gamedir"' EXIT
cp "$build"/pictures/KORVANE.OV? "$gamedir"/ 2>/dev/null || true
hz=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

echo "== start-up and waiting for a key"
KORVANE_LAUNCH_NS=$(date +%s%N) "$korvane" --dir "$gamedir" 2>"$gamedir/stderr" &
pid=$!
sleep 3  # the game is up and waits for a key
grep 'first frame' "$gamedir/stderr" | sed 's/^korvane: /  /' || echo "  (no first-frame report)"
t0=$(cpu_ticks $pid)
start=$(date +%s%N)
sleep 10
t1=$(cpu_ticks $pid)
end=$(date +%s%N)
awk -v t=$((t1 - t0)) -v hz="$hz" -v ns=$((end - start)) \
  'BEGIN { printf "  CPU while waiting for a key: %.2f%% of one core (%d ticks of 1/%d s over %.1f s)\n", 100 * t / hz / (ns / 1e9), t, hz, ns / 1e9 }'
threads=$(awk '/^Threads:/ {print $2}' /proc/$pid/status)
echo "  threads: $threads"
awk '/^VmHWM:/ {printf "  peak memory (VmHWM): %.1f MiB\n", $2 / 1024}' /proc/$pid/status
kill -TERM $pid
wait $pid && echo "  SIGTERM: exit code 0" || echo "  SIGTERM: exit code $?"

echo "== pacing of the game's waits over $pacing_seconds s"
"$desktop_bench" --pacing "$pacing_seconds" --dir "$gamedir" | sed 's/^/  /'

echo "== sound over $sound_seconds s (audio driver: $SDL_AUDIODRIVER)"
"$desktop_bench" --sound "$sound_seconds" --dir "$gamedir" | sed 's/^/  /'
