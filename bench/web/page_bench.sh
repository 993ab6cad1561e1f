#!/usr/bin/env bash
# Builds the web page and measures it in headless chromium (see page_bench.js).
# KORVANE_BENCH_SECONDS (default 30) and KORVANE_PACING_SECONDS (default 60) set the lengths;
# KORVANE_BENCH_TRACE=1 adds what runs in the renderer while the game waits (a DevTools trace).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
"$here/scripts/setup.sh" test >/dev/null
"$here/scripts/build-web" >/dev/null
NODE_PATH="$here/build/npm/node_modules" exec node "$here/bench/web/page_bench.js" "$here/build-web/site" "$here/build/pictures"
