#!/usr/bin/env bash
# The Windows build plays exactly as the Linux build: the same scripted game (its shots,
# sound.log, input-wanted.log, its recording and the files it leaves in the game directory), a
# replay of docs/board3-game.krec and its GIF, run by both, give the same bytes. The Windows
# program runs under Wine.
#
#   tests/windows/compare.sh [LINUX_BUILD_DIR] [WINDOWS_BUILD_DIR]   (defaults: build, build-windows)
# The Windows build directory is scripts/build-windows's: its Wine prefix in wine/, the DLLs'
# folder named in its CMakeCache.txt (KORVANE_WINDOWS_DEPS).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
linux=$(cd "${1:-$root/build}" && pwd)
windows=$(cd "${2:-$root/build-windows}" && pwd)
deps=$(sed -n 's/^KORVANE_WINDOWS_DEPS:[A-Z]*=//p' "$windows/CMakeCache.txt")
[ -x "$linux/korvane" ] || { echo "compare: no $linux/korvane" >&2; exit 2; }
[ -f "$windows/korvane.exe" ] || { echo "compare: no $windows/korvane.exe" >&2; exit 2; }
[ -d "$deps/bin" ] || { echo "compare: no DLL folder $deps/bin" >&2; exit 2; }
work=$(mktemp -d /tmp/korvane-windows-compare-XXXXXX)
[ -n "${KORVANE_KEEP:-}" ] && echo "compare: keeping $work" || trap 'rm -rf "$work"' EXIT

# Each side plays in folders of its own, from the same pictures (the Linux build's).
linux_run() { "$linux/korvane" "$@"; }
windows_run() {
  env WINEDEBUG=-all WINEPREFIX="$windows/wine" WINEPATH="Z:$deps/bin" wine "$windows/korvane.exe" "$@"
}

failed=0
run_both() {
  local what=$1; shift
  local side
  for side in linux windows; do
    mkdir -p "$work/$side/$what/dir" "$work/$side/$what/out"
    cp "$linux"/pictures/KORVANE.OV? "$work/$side/$what/dir/"
    # Both take the same folders by relative names, so the words they print are the same too.
    if ! (cd "$work/$side/$what" && "${side}_run" --headless --dir dir --out out "$@" >stdout.txt 2>stderr.txt); then
      echo "compare: $what: the $side build failed:"; cat "$work/$side/$what/stderr.txt"
      failed=1
    fi
    tr -d '\r' <"$work/$side/$what/stdout.txt" >"$work/$side/$what/out/stdout.txt"
  done
  local count
  count=$(cd "$work/linux/$what" && find out dir -type f | wc -l)
  if diff -r "$work/linux/$what/out" "$work/windows/$what/out" >"$work/$what.diff" &&
     diff -r "$work/linux/$what/dir" "$work/windows/$what/dir" >>"$work/$what.diff"; then
    echo "compare: $what: the same $count files, byte for byte"
  else
    echo "compare: $what: the builds differ:"; head -n 20 "$work/$what.diff"
    failed=1
  fi
}

cp "$here/game.script" "$work/game.script"
cp "$root/docs/board3-game.krec" "$work/board3-game.krec"
run_both scripted --script ../../game.script --clock 12:00:00.00 --record out/game.krec
run_both replay --replay ../../board3-game.krec --animation out/board3.gif
[ "$failed" = 0 ] && echo "compare: the Windows build's output is the Linux build's"
exit "$failed"
