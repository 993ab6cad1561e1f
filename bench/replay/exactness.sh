#!/usr/bin/env bash
# Exactness of recordings: real games in the window under a virtual X server, played with
# xdotool at irregular moments (keys and the mouse), then replayed headless from the
# last-game.krec each left. For each game: the replay matches every checkpoint (display
# memory, text screen, files at each BLUE turn, game end and the end), the window's own
# screenshot (Ctrl+F5) equals the replay's page 0, and the KORVANE.SCR and KORVANE.SAV the
# window left equal the replay's. Then the same recording replays again to the same frames.
#
#   bench/replay/exactness.sh [BUILD_DIR]        (needs xvfb-run and xdotool; about a minute)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
korvane="$build/korvane"
work=$(mktemp -d /tmp/korvane-exactness-XXXXXX)
trap 'rm -rf "$work"' EXIT

if [ -z "${KORVANE_EXACTNESS_INNER:-}" ]; then
  exec xvfb-run -a -s '-screen 0 1280x1024x24 -noreset' env KORVANE_EXACTNESS_INNER=1 SDL_AUDIODRIVER=dummy \
    "$0" "$build"
fi

pause() { sleep "0.$(( RANDOM % 6 + 1 ))$(( RANDOM % 10 ))"; }
key() { xdotool key --window "$win" "$@"; pause; }
# The middle of a square (column, row), in the window's pixels (square pixels, scale 1).
square() { echo $(( 43 + 34 * ($1 - 1) + 17 )) $(( 58 + 24 * ($2 - 1) + 12 )); }
click() {
  read -r x y < <(square "$1" "$2")
  # A wandering way there, as a hand goes.
  xdotool mousemove --window "$win" $(( x + RANDOM % 40 - 20 )) $(( y + RANDOM % 30 - 15 ))
  sleep 0.0$(( RANDOM % 9 + 1 ))
  xdotool mousemove --window "$win" "$x" "$y" click 1
  last_x=$x last_y=$y
  pause
}

# Board 3 with one empty square left, (16, 11), where BLUE closes RED's (16, 10).
near_end_save() {
  printf ' 3 \r\n'
  for i in $(seq 0 175); do
    if [ "$i" -eq 175 ]; then c=15; elif [ "$i" -eq 174 ]; then c=4; elif [ "$i" -eq 173 ]; then c=1
    elif [ "$i" -lt 100 ]; then c=1; elif [ "$i" -lt 150 ]; then c=4; else c=2; fi
    printf ' %d ' "$c"
  done
}

start_game() {
  dir="$work/$1"
  mkdir -p "$dir" "$work/pictures-$1"
  cp "$build"/pictures/KORVANE.OV? "$dir"/
  XDG_PICTURES_DIR="$work/pictures-$1" "$korvane" --dir "$dir" --no-config --aspect square --scale 1 --volume 0 \
    2>"$work/$1.err" &
  pid=$!
  win=""
  for _ in $(seq 100); do
    win=$(xdotool search --all --onlyvisible --pid "$pid" 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "$1: no window"; return 1; }
  sleep 6  # the title sequence: keys typed meanwhile are let go
}

screenshot_and_close() {
  sleep 6  # RED and GREEN done: the picture stays as it is until the end
  xdotool mousemove --window "$win" "$last_x" "$last_y"
  sleep 0.5
  key ctrl+F5
  sleep 1
  kill -TERM "$pid"
  wait "$pid"
}

failures=0
check_game() {
  local name=$1 out="$work/$1-replay"
  printf 'shot end page0\n' >"$work/end.txt"
  "$korvane" --headless --replay "$dir/last-game.krec" --dir "$dir" --script "$work/end.txt" --out "$out" \
    >"$work/$name.replay" 2>&1
  local rc=$?
  echo "$name: $(grep -m1 '^replay' "$work/$name.replay") (exit $rc); recording $(wc -c <"$dir/last-game.krec") bytes"
  [ $rc -eq 0 ] || { failures=$((failures + 1)); cat "$work/$name.replay"; }
  for f in KORVANE.SCR KORVANE.SAV; do
    if [ -e "$dir/$f" ] || [ -e "$out/game/$f" ]; then
      if cmp -s "$dir/$f" "$out/game/$f"; then echo "$name: $f identical"; else echo "$name: $f DIFFERS"; failures=$((failures + 1)); fi
    fi
  done
  local shot
  shot=$(ls -t "$work/pictures-$name"/*.png 2>/dev/null | head -1)
  if [ -n "$shot" ] && [ "$name" != board3 ]; then
    if "$here/compare_png.py" "$shot" "$out/end.png" "$last_x" "$last_y" >"$work/$name.cmp"; then
      echo "$name: the window's screenshot equals the replay's page 0 ($(cat "$work/$name.cmp") outside the pointer)"
    else
      echo "$name: screenshot and page 0: $(cat "$work/$name.cmp")"; failures=$((failures + 1))
    fi
  fi
  # The same recording in the window, at 8x: its last picture is the headless replay's page 0.
  if [ "$name" != board3 ]; then
    mkdir -p "$work/watch-$name"
    XDG_PICTURES_DIR="$work/watch-$name" "$korvane" --replay "$dir/last-game.krec" --dir "$dir" --no-config --aspect square \
      --scale 1 --volume 0 >"$work/$name.watch" 2>&1 &
    local watcher=$! w=""
    for _ in $(seq 100); do
      w=$(xdotool search --all --onlyvisible --pid "$watcher" 2>/dev/null | head -1)
      [ -n "$w" ] && break
      sleep 0.1
    done
    xdotool key --window "$w" plus plus plus
    for _ in $(seq 600); do
      case "$(xdotool getwindowname "$w" 2>/dev/null)" in *ended*|*diverged*) break ;; esac
      sleep 0.1
    done
    sleep 0.5
    xdotool key --window "$w" ctrl+F5
    sleep 1
    xdotool key --window "$w" Escape
    wait "$watcher"
    local watch_rc=$? watched
    watched=$(ls -t "$work/watch-$name"/*.png 2>/dev/null | head -1)
    if [ $watch_rc -eq 0 ] && [ -n "$watched" ] && "$here/compare_png.py" "$watched" "$out/end.png" "$last_x" "$last_y" >"$work/$name.wcmp"; then
      echo "$name: in the window: $(grep -m1 '^replay' "$work/$name.watch"), its last picture equals the headless one"
    else
      echo "$name: in the window (exit $watch_rc): $(cat "$work/$name.watch" "$work/$name.wcmp" 2>/dev/null)"
      failures=$((failures + 1))
    fi
  fi
  # The same recording again, as a moving picture: the same frames, byte for byte.
  "$korvane" --headless --replay "$dir/last-game.krec" --dir "$dir" --animation "$work/$name-1.gif" \
    --out "$work/$name-gif1" >/dev/null 2>&1
  "$korvane" --headless --replay "$dir/last-game.krec" --dir "$dir" --animation "$work/$name-2.gif" \
    --out "$work/$name-gif2" >/dev/null 2>&1
  if cmp -s "$work/$name-1.gif" "$work/$name-2.gif"; then echo "$name: replayed twice, the same frames"
  else echo "$name: two replays gave different frames"; failures=$((failures + 1)); fi
}

# BLUE's most capturing move, read off the window's own screenshot, clicked; then RED and
# GREEN move. No capturing move: Enter (the game shows its notice by itself).
best_moves() {
  for _ in $(seq "$1"); do
    key ctrl+F5
    sleep 0.8
    local shot move
    shot=$(ls -t "$work/pictures-$name"/*.png | head -1)
    move=$("$here/best_move.py" "$shot")
    if [ -z "$move" ]; then key Return; sleep 3; continue; fi
    # A wandering way there, as a hand goes.
    read -r x y <<<"$move"
    xdotool mousemove --window "$win" $(( x + RANDOM % 40 - 20 )) $(( y + RANDOM % 30 - 15 ))
    sleep 0.0$(( RANDOM % 9 + 1 ))
    xdotool mousemove --window "$win" "$x" "$y" click 1
    last_x=$x last_y=$y
    sleep "$(( RANDOM % 3 + 5 )).$(( RANDOM % 10 ))"
  done
}

# Board 3: the saved game loaded, the last square taken, the game end, the best game's
# initials, the score board, no more games: the program leaves through its closing screen.
name=board3
mkdir -p "$work/$name"
near_end_save >"$work/$name/KORVANE.SAV"
start_game board3 || exit 1
key 3; sleep 3; key Return
# The draw for the first player, RED's and GREEN's moves: keys given meanwhile do not count.
sleep 10
# Asked again until the question is up (a key in RED's or GREEN's turn does not count; the
# question itself takes only Y or N).
for _ in 1 2 3 4; do key l; sleep 2.5; done
key y; sleep 2
click 16 11; sleep 8
key Return; sleep 4; key a; key b; key Return; sleep 4
key Return; sleep 4; key n; sleep 4
# Left through the closing screen; should a key have gone astray, the window is closed.
kill -0 "$pid" 2>/dev/null && { echo "board3: still running; closed"; kill -TERM "$pid"; }
wait "$pid"
check_game board3

# Board 5: moves with the mouse, a few with the keyboard, a save, an undo.
name=board5
start_game board5 || exit 1
key 5; sleep 3; key Return; sleep 10
best_moves 3
for _ in 1 2 3; do key v; sleep 2.5; done
key y; sleep 3
for _ in 1 2 3; do key Right; key Return; done
sleep 8
best_moves 2
key u; sleep 3
best_moves 2
screenshot_and_close
check_game board5

# Board 7: the random board; a load with no saved game, moves, an undo, quitting refused.
name=board7
start_game board7 || exit 1
key 7; sleep 3; key space; sleep 10
key l; sleep 2
best_moves 3
key u; sleep 3
for _ in 1 2 3; do key Down; key Return; done
sleep 8
key q; sleep 1; key n; sleep 1
best_moves 2
screenshot_and_close
check_game board7

if [ $failures -eq 0 ]; then echo "exactness: all identical"; else echo "exactness: $failures differences"; fi
exit $(( failures > 0 ))
