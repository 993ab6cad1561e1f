#!/usr/bin/env bash
# Builds the web page into BINARY_DIR/web (kept, so a second run only relinks what changed)
# and plays it in headless chromium with TEST (browser_test.js unless named). Without
# emscripten, chromium or playwright-core it says so and is skipped (`scripts/setup.sh test`
# installs them); under CI it fails instead.
#   run_browser_test.sh SOURCE_DIR BINARY_DIR [TEST]
set -euo pipefail
src=$1
bin=$2
test=${3:-browser_test.js}
unavailable() {
  if [ "${CI:-}" = true ]; then
    echo "the web page cannot be tested: $1" >&2
    exit 1
  fi
  echo "skipped: $1 (scripts/setup.sh test installs it)"
  exit 77
}
command -v emcc >/dev/null 2>&1 || unavailable "emscripten is not installed"
command -v chromium >/dev/null 2>&1 || command -v chromium-browser >/dev/null 2>&1 || unavailable "chromium is not installed"
command -v node >/dev/null 2>&1 || unavailable "Node.js is not installed"
modules=""
for d in "$bin/npm/node_modules" "$src/build/npm/node_modules"; do
  if [ -d "$d/playwright-core" ]; then modules=$d; break; fi
done
[ -n "$modules" ] || unavailable "playwright-core (npm) is not installed in $bin/npm"

"$src/scripts/build-web" --host-build "$bin" --build-dir "$bin/web" >/dev/null
NODE_PATH="$modules" exec node "$src/tests/backends/web/$test" "$bin/web/site" "$bin/korvane" "$bin/pictures" \
  "$bin/web-test"
