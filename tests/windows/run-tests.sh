#!/usr/bin/env bash
# Runs the Windows build's test programs under Wine, each program once (one Wine start, all its
# cases), and sums up: the cases passed, the programs that failed, the test files left out.
#
#   tests/windows/run-tests.sh [WINDOWS_BUILD_DIR]   (default: build-windows)
# The build directory is scripts/build-windows's: its Wine prefix in wine/, the DLLs' folder
# named in its CMakeCache.txt (KORVANE_WINDOWS_DEPS).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
windows=$(cd "${1:-$here/../../build-windows}" && pwd)
deps=$(sed -n 's/^KORVANE_WINDOWS_DEPS:[A-Z]*=//p' "$windows/CMakeCache.txt")
[ -d "$deps/bin" ] || { echo "run-tests: no DLL folder $deps/bin" >&2; exit 2; }
shopt -s nullglob
programs=("$windows"/tests/*_tests.exe)
[ ${#programs[@]} -gt 0 ] || { echo "run-tests: no test programs in $windows/tests" >&2; exit 2; }
logs=$(mktemp -d /tmp/korvane-windows-tests-XXXXXX)
trap 'rm -rf "$logs"' EXIT

export WINEDEBUG=-all WINEPREFIX="$windows/wine" WINEPATH="Z:$deps/bin"
# The tests run in the build directory, as CTest runs them on Linux.
cd "$windows/tests"
passed=0 failed=()
for exe in "${programs[@]}"; do
  name=$(basename "$exe" .exe)
  log="$logs/$name.txt"
  wine "$exe" --gtest_brief=1 >"$log" 2>&1 </dev/null
  rc=$?
  tr -d '\r' <"$log" >"$log.lf"
  n=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\.$/\1/p' "$log.lf" | tail -n 1)
  if [ "$rc" = 0 ] && [ -n "$n" ]; then
    echo "run-tests: $name: $n passed"
    passed=$((passed + n))
  else
    echo "run-tests: $name: FAILED (exit $rc):"
    grep -E '^\[  FAILED  \]|Failure|error' "$log.lf" | head -n 40
    failed+=("$name")
  fi
done
# What the build left out, and why (tests/windows/left_out.cmake).
echo "run-tests: left out of the Windows build:"
sed -n 's/^ *"\(.*\)"$/  \1/p' "$here/left_out.cmake"
echo "run-tests: $passed cases passed in ${#programs[@]} programs under Wine; ${#failed[@]} programs failed${failed:+: ${failed[*]}}"
[ ${#failed[@]} = 0 ]
