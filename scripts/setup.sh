#!/usr/bin/env bash
# Gets KORVANE ready. `scripts/setup.sh` (for ./play) builds the game alone, the program and its
# pictures, with one line of progress, and installs the Debian packages that playing needs only
# when they are missing; when nothing changed it does nothing and says nothing.
# `scripts/setup.sh test` (for ./run-tests) also installs what the tests need and builds
# everything, tests and benchmarks included.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=${1:-play}
build="$here/build"
jobs=$(nproc 2>/dev/null || echo 2)
# shellcheck source=scripts/package-manager.sh
. "$here/scripts/package-manager.sh"

play_packages=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libgif-dev zlib1g-dev console-setup-linux)
# The web page's test: Debian's emscripten builds it, Debian's chromium plays it.
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool openbox desktop-file-utils appstream man-db
               emscripten chromium clang libclang-rt-14-dev)
packages=("${play_packages[@]}")
if [ "$mode" = test ]; then
  packages+=("${test_packages[@]}")
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

# The packages of the list that are not installed, in one question to dpkg. Without dpkg
# (another system) nothing can be told: the build says what is missing.
missing_packages() {
  command -v dpkg-query >/dev/null 2>&1 || return 0
  local installed
  installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
              awk '$NF == "installed" && $(NF-1) == "ok" {print $1}' || true)
  local p
  for p in "${packages[@]}"; do
    grep -qx "$p" <<<"$installed" || echo "$p"
  done
}

install_packages() {
  local missing
  mapfile -t missing < <(missing_packages)
  [ ${#missing[@]} -gt 0 ] || return 0
  # Whatever stands in the way (not root, no sudo, sudo refused, no package source), the
  # player gets the one line that installs what is missing.
  cannot_install() {
    echo "korvane: $1" >&2
    echo "Install the missing Debian packages as root with:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  }
  command -v apt-get >/dev/null 2>&1 || cannot_install "these Debian packages are missing: ${missing[*]} (and there is no apt-get)."
  export DEBIAN_FRONTEND=noninteractive
  local as_root
  if [ "$(id -u)" = 0 ]; then
    as_root=()
  elif command -v sudo >/dev/null 2>&1; then
    # sudo drops the environment: keep apt-get from asking questions about the keyboard.
    as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
  else
    cannot_install "these Debian packages are missing: ${missing[*]} (not root, and no sudo)."
  fi
  echo "korvane: installing ${missing[*]}" >&2
  # apt-get's own words are shown only when it fails. Another program's hold on the package
  # manager is waited out (5 minutes at most), with one line that says so.
  local apt_log waiting="korvane: waiting for the package manager (another program holds its lock)"
  apt_log=$(mktemp)
  say_if_package_manager_busy "$waiting"
  if ! "${as_root[@]}" apt-get "${package_lock_option[@]}" install -y -q "${missing[@]}" >"$apt_log" 2>&1; then
    if package_manager_busy; then
      rm -f "$apt_log"
      cannot_install "the package manager was still busy after $((package_lock_wait_s / 60)) minutes (another program holds its lock)."
    fi
    "${as_root[@]}" apt-get update -q >/dev/null 2>&1 || true
    say_if_package_manager_busy "$waiting"
    if ! "${as_root[@]}" apt-get "${package_lock_option[@]}" install -y -q "${missing[@]}" >"$apt_log" 2>&1; then
      tail -n 5 "$apt_log" >&2
      rm -f "$apt_log"
      cannot_install "apt-get could not install ${missing[*]}."
    fi
  fi
  rm -f "$apt_log"
}

# Builds the program and its pictures, the build tool's output kept in build/play.log. Its
# progress is ninja's own count of steps as a percentage: on a terminal one line rewritten in
# place, elsewhere a plain line at the start and at every tenth.
build_game() {
  local log="$build/play.log" line percent shown=-1
  : >"$log"
  set +e
  cmake --build "$build" --target korvane pictures -j "$jobs" 2>&1 | while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    # The look for new source files runs every time: it is no building.
    [[ $line == *"Re-checking globbed directories"* ]] && continue
    [[ $line =~ ^\[([1-9][0-9]*)/([1-9][0-9]*)\] ]] || continue
    percent=$((BASH_REMATCH[1] * 100 / BASH_REMATCH[2]))
    if [ -t 2 ]; then
      [ "$percent" = "$shown" ] || printf '\rkorvane: building the game: %3d%%' "$percent" >&2
      shown=$percent
    elif [ "$shown" -lt 0 ] || [ $((percent / 10)) -gt $((shown / 10)) ]; then
      echo "korvane: building the game: $percent%" >&2
      shown=$percent
    fi
  done
  local rc=${PIPESTATUS[0]}
  set -e
  [ -t 2 ] && grep -v 'Re-checking globbed' "$log" | grep -q '^\[[1-9][0-9]*/[0-9]*\]' && echo >&2
  return "$rc"
}

build_failed() {
  echo "korvane: the build failed; the end of its output ($build/play.log):" >&2
  tail -n 30 "$build/play.log" >&2
  exit 1
}

if [ "$mode" = test ]; then
  install_packages
  # A build set up by ./play has no tests yet: they are switched on here.
  fresh=()
  # KORVANE_BUILD_TYPE sets up a new build folder otherwise (CI's is a Release build).
  [ -f "$build/build.ninja" ] || fresh=(-G Ninja -DCMAKE_BUILD_TYPE="${KORVANE_BUILD_TYPE:-RelWithDebInfo}")
  cmake -S "$here" -B "$build" "${fresh[@]}" -DKORVANE_TESTS=ON -DKORVANE_BENCH=ON \
    -DKORVANE_WERROR="${KORVANE_WERROR:-OFF}" >/dev/null
  cmake --build "$build" -j "$jobs"
  if [ ! -d "$build/npm/node_modules/playwright-core" ]; then
    # The browser test drives the chromium above with playwright-core (it downloads no browser).
    npm install --prefix "$build/npm" --no-audit --no-fund --loglevel=error playwright-core@1.57.0 >/dev/null ||
      echo "korvane: npm could not install playwright-core; the web page's test cannot run" >&2
  fi
  exit 0
fi

# Built before: most often nothing changed, and nothing needs installing or asking.
if [ -f "$build/build.ninja" ] && command -v cmake >/dev/null 2>&1; then
  build_game && exit 0
  [ -n "$(missing_packages)" ] || build_failed
fi
install_packages
if [ ! -f "$build/build.ninja" ]; then
  # The game alone: the tests and benchmarks (and their packages) come with ./run-tests.
  configure_log=$(mktemp)
  if ! cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_TESTS=OFF \
      -DKORVANE_BENCH=OFF >"$configure_log" 2>&1; then
    echo "korvane: the build could not be set up; it needs CMake, Ninja, a C++20 compiler, SDL2, libpng," >&2
    echo "zlib and the Linux console fonts (Debian: ${play_packages[*]}). CMake said:" >&2
    tail -n 20 "$configure_log" >&2
    rm -f "$configure_log"
    exit 1
  fi
  rm -f "$configure_log"
fi
build_game || build_failed
