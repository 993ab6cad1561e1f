#!/usr/bin/env bash
# A recording made while the window slept until input replays matched on the headless machine
# of this build and on that of a build from before the window slept (OLD_COMMIT), whose waits
# polled tick by tick: the sleeps leave in the recording the records those polls would have.
#
# A game in the window under a virtual X server: long pauses at the board choice and at BLUE's
# turn (mouse play and keyboard play), with moves in between; the window's own counts
# (KORVANE_WAIT_STATS) show that it slept until input in each pause. Then the recording
# replays headless with both builds.
#
#   bench/replay/asleep_replays.sh [BUILD_DIR] [OLD_TREE] [OLD_COMMIT]
#
# OLD_TREE (default: BUILD_DIR/old-tree) is a git worktree of OLD_COMMIT (default 171ac49),
# made and built (the game only, -j4) when it is not there. Needs xvfb-run and xdotool.
# PAUSE_SECONDS (default 6) sets each pause.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
old_tree=${2:-$build/old-tree}
old_commit=${3:-171ac49}
pause_seconds=${PAUSE_SECONDS:-6}
korvane=$build/korvane
desktop_bench=$build/bench/korvane_desktop_bench
for program in "$korvane" "$desktop_bench"; do
  [ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
done

if [ -z "${KORVANE_ASLEEP_INNER:-}" ]; then
  if [ ! -x "$old_tree/build/korvane" ]; then
    if [ ! -d "$old_tree" ]; then
      git -C "$here" worktree add --detach "$old_tree" "$old_commit" >/dev/null || exit 1
    fi
    echo "building the game of $(git -C "$old_tree" log -1 --format='%h (%s)') in $old_tree/build" >&2
    cmake -S "$old_tree" -B "$old_tree/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF \
      -DKORVANE_BENCH=OFF >/dev/null || exit 1
    cmake --build "$old_tree/build" -j 4 --target korvane >/dev/null || exit 1
  fi
  command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "needs xvfb-run and xdotool" >&2; exit 1; }
  exec env KORVANE_ASLEEP_INNER=1 SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x1024x24' \
    "$0" "$build" "$old_tree" "$old_commit"
fi

old_korvane=$old_tree/build/korvane
work=$(mktemp -d /tmp/korvane-asleep-XXXXXX)
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
failures=0
replays=0

counts() { cat "$work/stats" 2>/dev/null || echo "presents 0 wakes 0 deep_sleeps 0"; }
deep_sleeps() { counts | awk '{print $6}'; }
wakes() { counts | awk '{print $4}'; }
# The player acts: a pause after this must begin a sleep until input of its own.
acted() { acted_sleeps=$(deep_sleeps); }
# A pause of the player: the window slept until input in it, waking (almost) never.
think() {
  local w0 w1
  w0=$(wakes)
  sleep "$pause_seconds"
  w1=$(wakes)
  if [ "$(deep_sleeps)" -gt "$acted_sleeps" ]; then
    echo "  $1: asleep until input, $((w1 - w0)) wake-ups in $pause_seconds s"
  else
    echo "  $1: the window never slept until input ($((w1 - w0)) wake-ups in $pause_seconds s)"
    failures=$((failures + 1))
  fi
}
# Until BLUE's turn, with a key now and then for the game's "any key" waits.
blues_turn() {
  for _ in $(seq 80); do
    [ -n "$("$desktop_bench" --find-move "$win" 2>/dev/null || true)" ] && return 0
    xdotool key --window "$win" space
    sleep 0.5
  done
  echo "  BLUE's turn not reached"
  failures=$((failures + 1))
  return 1
}
# The sound card closes a moment after the last sound; until then the window keeps awake.
quiet() { sleep 3; }

play_game() {  # $1: mouse or keyboard
  local dir=$work/$1 options=()
  mkdir -p "$dir"
  cp "$build"/pictures/KORVANE.OV? "$dir"/
  [ "$1" = keyboard ] && options=(--no-mouse)
  rm -f "$work/stats"
  acted
  XDG_CONFIG_HOME=$work/config KORVANE_WAIT_STATS=$work/stats "$korvane" --dir "$dir" --no-config --volume 0 \
    "${options[@]}" --record "$work/$1.krec" 2>"$work/$1.err" &
  pid=$!
  win=
  for _ in $(seq 100); do
    win=$(xdotool search --all --onlyvisible --pid "$pid" --name '^KORVANE$' 2>/dev/null | head -n 1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "  $1: no window"; failures=$((failures + 1)); return; }
  sleep 6  # the title sequence, then the board choice
  quiet
  think "the board choice"
  xdotool key --window "$win" 3
  acted
  local move
  for turn in 1 2; do
    blues_turn || break
    quiet
    think "BLUE's turn $turn, $1 play"
    move=$("$desktop_bench" --find-move "$win" 2>/dev/null || true)
    if [ "$1" = mouse ] && [ -n "$move" ]; then
      # shellcheck disable=SC2086
      xdotool mousemove --window "$win" $move click 1
    else
      xdotool key --window "$win" Right Return
    fi
    acted
    sleep 4
  done
  kill -TERM "$pid"
  wait "$pid"
  pid=
}

replay_with() {  # $1: what, $2: the game, $3: the recording
  local out rc
  replays=$((replays + 1))
  out=$("$2" --headless --replay "$3" --dir "$work/replay-dir" --out "$work/replay-$replays" 2>&1)
  rc=$?
  echo "  $1: $(grep -m1 '^replay' <<<"$out") (exit $rc)"
  [ $rc -eq 0 ] || { failures=$((failures + 1)); sed 's/^/    /' <<<"$out" | head -5; }
}

mkdir -p "$work/replay-dir"
cp "$build"/pictures/KORVANE.OV? "$work/replay-dir"/
for play_with in mouse keyboard; do
  echo "== $play_with play in the window, recorded"
  play_game $play_with
  [ -s "$work/$play_with.krec" ] || { echo "  no recording"; failures=$((failures + 1)); continue; }
  echo "  the recording: $(wc -l <"$work/$play_with.krec") lines"
  replay_with "this build's headless machine" "$korvane" "$work/$play_with.krec"
  replay_with "the headless machine of $(git -C "$old_tree" log -1 --format=%h)" "$old_korvane" "$work/$play_with.krec"
done
echo "$failures failures"
[ "$failures" -eq 0 ]
