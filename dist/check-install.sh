#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks what the desktop, AppStream and man make
# of the installed files. Checks whose tool is missing are left out and said so.
#   dist/check-install.sh BUILD-DIR
set -euo pipefail
build=$1
id=io.github.korvane.Korvane
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
failed=0
fail() { echo "FAIL: $*"; failed=1; }

for f in bin/korvane share/korvane/KORVANE.OV{0,1,2,3} share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml share/man/man6/korvane.6 share/icons/hicolor/scalable/apps/$id.svg; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done
# Each PNG icon is drawn at its own size.
for size in 16 32 48 64 128 192 256 512; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  if [ ! -s "$png" ]; then
    fail "no ${size}x${size} icon"
    continue
  fi
  read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$png")
  w=$(( (w0 << 24) | (w1 << 16) | (w2 << 8) | w3 )) h=$(( (h0 << 24) | (h1 << 16) | (h2 << 8) | h3 ))
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size}x${size} icon is ${w}x${h}"
done
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "the menu entry names another icon"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo names another menu entry"
"$prefix/bin/korvane" --version | grep -q '^korvane ' || fail "the installed program does not start"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
else
  echo "desktop-file-validate is not installed: the menu entry is not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null || {
    appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
    fail "appstreamcli validate"
  }
else
  echo "appstreamcli is not installed: the metainfo is not validated"
fi
if command -v man >/dev/null && man --help 2>&1 | grep -q -- --warnings; then
  warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/korvane.6" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "man warns: $warnings"
else
  echo "man is not installed: the manual page is not checked"
fi
[ $failed = 0 ] && echo "the installed files are whole and valid"
exit $failed
