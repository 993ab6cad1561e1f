#!/usr/bin/env bash
# Whole-process figures of the windowed game under a virtual X server (no GPU there):
#   - the renderer in use, and why,
#   - time from launch (exec) to the first frame of graphics, and where it went (5 launches),
#   - peak memory and threads at the default window size,
#   - CPU used while the game waits for a key (over 10 s; goal: at most 0.5% of one core),
#   - asleep while the player thinks: wake-ups a second (voluntary and involuntary context
#     switches of all the threads) and CPU over IDLE_SECONDS at the board choice and at BLUE's
#     turn (mouse play and keyboard play), beside a bare SDL2 window waiting in SDL_WaitEvent
#     (goal: at most 2 wake-ups a second and 0.1% of one core), and the machine's key wait
#     with a gamepad connected and idle beside no pad (goal: at most 1% of one core),
#   - CPU used while a scripted player (xdotool, with the mouse) plays and RED and GREEN
#     answer (over PLAY_SECONDS),
#   - key to changed frame: a key pressed through the X server (XTEST) until the pixel it
#     changes is read back changed from the server (goal: under one 60 Hz frame, 16.7 ms),
#   - pacing of a fixed sequence of the game's waits against the clock (goal: within one
#     display frame, 16.7 ms, over 60 s),
#   - how soon clicks and tones are heard after they are given, and whether whole,
#   - with LONG_SECONDS: memory over a long session of the scripted player, game after game
#     (goal: growth under 1 MiB after the first game). Not run unless asked for: 1200 is the
#     20-minute session.
# Usage: bench/desktop/window_bench.sh [BUILD_DIR] [PACING_SECONDS] [SOUND_SECONDS] [PLAY_SECONDS] [LONG_SECONDS]
# IDLE_SECONDS (default 30) sets how long each idle figure is measured over.
# Extra game options (--renderer accelerated, say) go in KORVANE_BENCH_OPTIONS.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$here/build}
pacing_seconds=${2:-60}
sound_seconds=${3:-20}
play_seconds=${4:-30}
long_seconds=${5:-0}
korvane=$build/korvane
desktop_bench=$build/bench/korvane_desktop_bench
for program in "$korvane" "$desktop_bench"; do
  [ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
done
for tool in xvfb-run xdotool; do
  command -v $tool >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

if [ -z "${KORVANE_BENCH_INNER:-}" ]; then
  exec env KORVANE_BENCH_INNER=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
    xvfb-run -a -s '-screen 0 1920x1080x24 -noreset' "$0" "$build" "$pacing_seconds" "$sound_seconds" "$play_seconds" \
    "$long_seconds"
fi

read -r -a options <<<"${KORVANE_BENCH_OPTIONS:-}"
gamedir=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$gamedir"' EXIT
cp "$build"/pictures/KORVANE.OV? "$gamedir"/ 2>/dev/null || true
export XDG_CONFIG_HOME=$gamedir/config  # the player's own settings are neither read nor changed
hz=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
# CPU of process $1 over $2 seconds, as a share of one core.
cpu_share() {
  local t0 t1 start end
  t0=$(cpu_ticks "$1"); start=$(date +%s%N)
  sleep "$2"
  t1=$(cpu_ticks "$1"); end=$(date +%s%N)
  awk -v t=$((t1 - t0)) -v hz="$hz" -v ns=$((end - start)) \
    'BEGIN { printf "%.2f%% of one core (%d ticks of 1/%d s over %.1f s)", 100 * t / hz / (ns / 1e9), t, hz, ns / 1e9 }'
}
start_game() {
  KORVANE_LAUNCH_NS=$(date +%s%N) "$korvane" --dir "$gamedir" "${options[@]}" "$@" 2>"$gamedir/stderr" &
  pid=$!
}
stop_game() {
  kill -TERM "$pid"
  local code=0
  wait "$pid" || code=$?
  pid=
  return $code
}
game_window() {
  local w=
  for _ in $(seq 100); do
    w=$(xdotool search --all --onlyvisible --pid "$pid" --name '^KORVANE$' 2>/dev/null | head -n 1) && [ -n "$w" ] && break
    sleep 0.1
  done
  echo "$w"
}

# The scripted player: it looks at the window (korvane_desktop_bench --find-move) and, in
# BLUE's turn, clicks a square where BLUE captures; elsewhere it answers the screens: board 3,
# any key, Y to play again, Enter after the best game's initials.
play() {
  local window=$1 until=$(( $(date +%s) + $2 )) idle=0 position
  while [ "$(date +%s)" -lt "$until" ] && kill -0 "$pid" 2>/dev/null; do
    position=$("$desktop_bench" --find-move "$window" 2>/dev/null || true)
    if [ -n "$position" ]; then
      # shellcheck disable=SC2086
      xdotool mousemove --window "$window" $position click 1 2>/dev/null || true
      idle=0
      sleep 1.2
    else
      idle=$((idle + 1))
      if [ $((idle % 4)) -eq 0 ]; then xdotool key --window "$window" 3 space y Return 2>/dev/null || true; fi
      sleep 0.25
    fi
  done
}

# Context switches of all the threads of process $1, voluntary and involuntary.
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ {n += $2} END {print n + 0}'
}
# Wake-ups a second and CPU of process $1 over $2 seconds.
idle_figures() {
  local s0 s1 start end cpu
  s0=$(switches "$1"); start=$(date +%s%N)
  cpu=$(cpu_share "$1" "$2")
  s1=$(switches "$1"); end=$(date +%s%N)
  awk -v n=$((s1 - s0)) -v ns=$((end - start)) -v cpu="$cpu" \
    'BEGIN { printf "%.2f wake-ups a second (%d over %.1f s), %s", n / (ns / 1e9), n, ns / 1e9, cpu }'
}
# Until BLUE's turn: board 3, any key, then the computers' turns.
to_blues_turn() {
  local window=$1
  for _ in $(seq 60); do
    [ -n "$("$desktop_bench" --find-move "$window" 2>/dev/null || true)" ] && return 0
    xdotool key --window "$window" 3 space 2>/dev/null || true
    sleep 0.5
  done
  return 1
}

idle_seconds=${IDLE_SECONDS:-30}
echo "== asleep while the player thinks (over $idle_seconds s each; goal: at most 2 wake-ups a second, 0.1% of a core)"
"$desktop_bench" --sdl-wait &
sdl_wait=$!
sleep 2
echo "  a bare SDL2 window in SDL_WaitEvent: $(idle_figures $sdl_wait "$idle_seconds")"
kill -TERM $sdl_wait 2>/dev/null; wait $sdl_wait 2>/dev/null || true
# The machine's own wait for a key, with a gamepad (SDL's virtual pad) connected and idle,
# and with none: a pad must not make it poll.
for pad in "" --no-gamepad; do
  "$desktop_bench" --pad-wait --volume 0 $pad &
  pad_wait=$!
  sleep 4  # the window's first look at the pads is over
  echo "  a key wait, $([ -z "$pad" ] && echo "a pad connected and idle" || echo "no pad"): $(idle_figures $pad_wait "$idle_seconds")"
  kill -TERM $pad_wait 2>/dev/null; wait $pad_wait 2>/dev/null || true
done
start_game
window=$(game_window)
sleep 8  # the board choice is on view and the sound card closed
echo "  the board choice: $(idle_figures $pid "$idle_seconds")"
stop_game || true
for play_with in mouse keyboard; do
  if [ $play_with = mouse ]; then start_game; else start_game --no-mouse; fi
  window=$(game_window)
  if to_blues_turn "$window"; then
    # The computers' turns are over and the sound card closed after the last sound: the
    # game is down to its own threads again (no sound thread).
    for _ in $(seq 60); do
      [ "$(ls /proc/"$pid"/task | wc -l)" -le 2 ] && break
      sleep 0.5
    done
    sleep 2
    echo "  BLUE's turn, $play_with play: $(idle_figures $pid "$idle_seconds")"
  else
    echo "  BLUE's turn, $play_with play: not reached"
  fi
  stop_game || true
done

echo "== start-up (5 launches, default window size)"
for i in 1 2 3 4 5; do
  start_game
  sleep 3  # the game is up and waits for a key
  grep 'first frame' "$gamedir/stderr" | sed 's/^korvane: /  /' || echo "  (no first-frame report)"
  if [ "$i" -eq 1 ]; then
    grep '^korvane: renderer' "$gamedir/stderr" | sed 's/^korvane: /  /' || echo "  (no renderer report)"
    awk '/^VmHWM:/ {printf "  peak memory (VmHWM): %.1f MiB\n", $2 / 1024} /^Threads:/ {print "  threads: " $2}' \
      /proc/$pid/status
    echo "  CPU while waiting for a key: $(cpu_share $pid 10)"
  fi
  stop_game && code=0 || code=$?
  [ "$i" -eq 1 ] && echo "  SIGTERM: exit code $code"
done

echo "== playing for $play_seconds s: a scripted player with the mouse, RED and GREEN answering"
rm -f "$gamedir/KORVANE.SCR"
start_game
window=$(game_window)
play "$window" 8 >/dev/null  # up to BLUE's first turn
play "$window" "$play_seconds" &
player=$!
echo "  CPU while playing: $(cpu_share $pid "$play_seconds")"
wait $player || true
awk '/^VmHWM:/ {printf "  peak memory (VmHWM): %.1f MiB\n", $2 / 1024}' /proc/$pid/status
stop_game || true

echo "== key to changed frame (100 presses through the X server)"
"$desktop_bench" --keys 100 --dir "$gamedir" "${options[@]}" | sed 's/^/  /' || echo "  (not measured)"

echo "== pacing of the game's waits over $pacing_seconds s"
"$desktop_bench" --pacing "$pacing_seconds" --dir "$gamedir" "${options[@]}" | sed 's/^/  /' || true

echo "== sound over $sound_seconds s (audio driver: $SDL_AUDIODRIVER)"
"$desktop_bench" --sound "$sound_seconds" --dir "$gamedir" "${options[@]}" | sed 's/^/  /' || true

if [ "$long_seconds" -gt 0 ]; then
  echo "== a long session: the scripted player for $long_seconds s, memory every 10 s"
  rm -f "$gamedir/KORVANE.SCR"
  start_game
  window=$(game_window)
  play "$window" "$long_seconds" &
  player=$!
  games=0 first_game_kib= peak_after_kib=0 last_scr=
  start_s=$(date +%s)
  while kill -0 $player 2>/dev/null && kill -0 "$pid" 2>/dev/null; do
    sleep 10
    scr=$(stat -c %Y "$gamedir/KORVANE.SCR" 2>/dev/null || true)
    if [ -n "$scr" ] && [ "$scr" != "$last_scr" ]; then games=$((games + 1)); last_scr=$scr; fi
    rss=$(rss_kib "$pid")
    if [ "$games" -ge 1 ]; then
      [ -z "$first_game_kib" ] && first_game_kib=$rss
      [ "$rss" -gt "$peak_after_kib" ] && peak_after_kib=$rss
    fi
    echo "  $(( $(date +%s) - start_s )) s: memory (VmRSS) $(awk -v k="$rss" 'BEGIN { printf "%.2f", k / 1024 }') MiB, games ended: $games"
  done
  wait $player || true
  if [ -n "$first_game_kib" ]; then
    awk -v a="$first_game_kib" -v b="$peak_after_kib" -v g="$games" \
      'BEGIN { printf "  after the first game: %.2f MiB; the most since: %.2f MiB (growth %.2f MiB over %d games)\n", a / 1024, b / 1024, (b - a) / 1024, g }'
  else
    echo "  no game ended within $long_seconds s"
  fi
  awk '/^VmHWM:/ {printf "  peak memory (VmHWM): %.1f MiB\n", $2 / 1024}' /proc/$pid/status
  stop_game || true
fi
