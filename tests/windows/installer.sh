#!/usr/bin/env bash
# The Windows installer installs and uninstalls silently (/S) under Wine: the program and its
# files land in Program Files with a Start-menu entry and an entry among the installed
# programs, the installed game starts, and the uninstaller takes all of that away again but
# leaves the player's %APPDATA%\korvane and any file it did not bring.
#
#   tests/windows/installer.sh [WINDOWS_BUILD_DIR]   (default: build-windows)
# Packs the build first (scripts/package-windows) when BUILD_DIR/package has no installer. It
# runs in a Wine prefix of its own, a copy of the build's (BUILD_DIR/wine), and leaves that
# prefix alone.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
windows=$(cd "${1:-$root/build-windows}" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$windows/CMakeCache.txt")
setup=$windows/package/korvane-$version-win64-setup.exe
stage=$windows/package/korvane-$version-win64
if [ ! -f "$setup" ]; then
  "$root/scripts/package-windows" "$windows" >/dev/null || { echo "installer: packing failed" >&2; exit 2; }
fi
[ -d "$windows/wine" ] || { echo "installer: no Wine prefix $windows/wine" >&2; exit 2; }

work=$(mktemp -d /tmp/korvane-windows-installer-XXXXXX)
[ -n "${KORVANE_KEEP:-}" ] && echo "installer: keeping $work" || trap 'WINEPREFIX="$work/wine" wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
WINEPREFIX="$windows/wine" wineserver -w
cp -a "$windows/wine" "$work/wine"
export WINEPREFIX="$work/wine" WINEDEBUG=-all
unset DISPLAY  # silent means no window at all
win() { wine "$@" 2>/dev/null | tr -d '\r'; }
c="$WINEPREFIX/drive_c"
program_dir="$c/Program Files/KORVANE"
start_menu="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/KORVANE.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KORVANE'

failed=0
check() {  # check WHAT COMMAND...: says which step failed
  local what=$1; shift
  if "$@"; then echo "installer: $what"; else echo "installer: FAILED: $what"; failed=1; fi
}
same_files() {  # every file of the zip's folder is installed, byte for byte
  local f
  while read -r f; do cmp -s "$stage/$f" "$program_dir/$f" || { echo "  differs or missing: $f"; return 1; }; done \
    < <(cd "$stage" && find . -type f | sed 's|^\./||')
}
registered() { win reg query "$key" /v "$1" | grep -q "$2"; }
gone() { [ ! -e "$1" ]; }
installed_game_says_its_version() { [ "$(win 'C:\Program Files\KORVANE\korvane.exe' --version)" = "korvane $version" ]; }
only_the_players_file_left() { ! (cd "$program_dir" 2>/dev/null && find . -type f ! -name notes.txt | grep -q .); }
unregistered() { ! wine reg query "$key" >/dev/null 2>&1; }

wine "$setup" /S
wineserver -w
check "the silent install put every file of the zip in Program Files\\KORVANE" same_files
check "the uninstaller is there" test -f "$program_dir/uninstall.exe"
check "the Start menu has KORVANE" test -f "$start_menu"
check "the installed programs list KORVANE $version" registered DisplayVersion "$version"
check "the installed game starts and says its version" installed_game_says_its_version

# The game brings its pictures into the player's game directory, which the player's files share.
appdata=$(wine winepath -u "$(win cmd /c echo %APPDATA%)" 2>/dev/null)
case "$appdata" in "$WINEPREFIX"/*) ;; *) echo "installer: no %APPDATA% in the prefix ($appdata)" >&2; exit 2 ;; esac
pictures_brought() {
  win 'C:\Program Files\KORVANE\korvane.exe' --recordings >/dev/null
  local n
  for n in 0 1 2 3; do cmp -s "$stage/pictures/KORVANE.OV$n" "$appdata/korvane/KORVANE.OV$n" || return 1; done
}
check "the installed game brings its pictures into %APPDATA%\\korvane" pictures_brought
mkdir -p "$appdata/korvane"
echo "the player's scores" >"$appdata/korvane/KORVANE.SCR"
echo "a note of the player's" >"$program_dir/notes.txt"

wine "$program_dir/uninstall.exe" /S
wineserver -w  # the uninstaller runs on from a copy of itself; this waits for it
check "the silent uninstall took the program away" gone "$program_dir/korvane.exe"
check "... and its pictures, DLLs and licences" only_the_players_file_left
check "... and the Start menu entry" gone "$start_menu"
check "... and the entry among the installed programs" unregistered
check "the player's %APPDATA%\\korvane stays" test -f "$appdata/korvane/KORVANE.SCR"
check "a file the installer did not bring stays" test -f "$program_dir/notes.txt"
[ "$failed" = 0 ] && echo "installer: installs and uninstalls silently"
exit "$failed"
