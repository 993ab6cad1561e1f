#!/usr/bin/env bash
# The Windows program's command line under Wine: names with letters outside any code page
# ("Ω") reach the game whole, as folders and files and in its messages, and the window
# program answers on the console it was started from (--version, --help, a bad option)
# as well as into a pipe.
#
#   tests/windows/command_line.sh [WINDOWS_BUILD_DIR]   (default: build-windows)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
windows=$(cd "${1:-$root/build-windows}" && pwd)
deps=$(sed -n 's/^KORVANE_WINDOWS_DEPS:[A-Z]*=//p' "$windows/CMakeCache.txt")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$windows/CMakeCache.txt")
[ -f "$windows/korvane.exe" ] || { echo "command_line: no $windows/korvane.exe" >&2; exit 2; }
work=$(mktemp -d /tmp/korvane-windows-command-line-XXXXXX)
[ -n "${KORVANE_KEEP:-}" ] && echo "command_line: keeping $work" || trap 'rm -rf "$work"' EXIT
# Wine reads the command line in the locale's letters.
export LANG=C.UTF-8 WINEDEBUG=-all WINEPREFIX="$windows/wine" WINEPATH="Z:$deps/bin"
game() { wine "$windows/korvane.exe" "$@"; }

failed=0
check() {  # check WHAT COMMAND...
  local what=$1; shift
  if "$@"; then echo "command_line: $what"; else echo "command_line: FAILED: $what"; failed=1; fi
}
says() {  # says FILE TEXT: the file holds the line TEXT (the console's CR taken off)
  tr -d '\r' <"$1" | grep -qxF -- "$2" || { echo "  $1 holds:"; sed 's/^/    /' "$1"; return 1; }
}
# Wine's console draws on the terminal with escape sequences, and a blank as a step to the
# right: what it shows is the text with these and the blanks taken out.
shows() {  # shows FILE TEXT
  local seen
  seen=$(sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$1" | tr -d '\r ')
  grep -qF -- "${2// /}" <<<"$seen" || { echo "  $1 shows: $seen"; return 1; }
}

# A game directory, an output folder and a recording named in letters no code page holds
# together: the run finds its pictures there and writes where it was told.
cd "$work"
mkdir "Ωμέγα"
cp "$windows"/pictures/KORVANE.OV? "Ωμέγα/"
printf 'idle\nshot choice\nkey 3\nidle\nshot board\n' >"σκριπτ.txt"
game --headless --script "σκριπτ.txt" --dir "Ωμέγα" --out "Ωout" --record "Ωout/παιχνίδι.krec" \
  >run.out 2>run.err
ended() { tr -d '\r' <run.out | grep -q '^script ended at tick ' || { cat run.out run.err; return 1; }; }
check "a script, a game directory and an output folder named in Greek" ended
check "... the shots are written where --out says" test -s "Ωout/choice.png" -a -s "Ωout/board.png"
check "... the recording where --record says" test -s "Ωout/παιχνίδι.krec"
game --headless --script "σκριπτ.txt" --dir "Ωλείπει" >missing.out 2>missing.err
check "a missing game directory is named in its own letters" says missing.err \
  "korvane: the game directory Ωλείπει is not there"

# The console: stdout a terminal (script gives the program one), then a pipe.
script -qec "wine '$windows/korvane.exe' --version" /dev/null >console.out 2>&1
check "--version on the console it was started from" shows console.out "korvane $version"
game --version >pipe.out 2>&1
check "--version into a pipe" says pipe.out "korvane $version"
script -qec "wine '$windows/korvane.exe' --bogus" /dev/null >bad.out 2>&1
check "a bad option named on the console" shows bad.out "korvane: unknown option '--bogus'"
game --help >help.out 2>&1
check "--help lists the options" grep -q -- "--dir DIR" help.out
[ "$failed" = 0 ] && echo "command_line: the wide names and the console work"
exit "$failed"
