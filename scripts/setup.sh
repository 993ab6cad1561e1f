#!/usr/bin/env bash
# Installs the Debian packages the game needs (those missing only), then configures and builds.
# Used by ./play and ./run-tests; `scripts/setup.sh test` also installs what the tests need.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev libgtest-dev libgmock-dev
          libbenchmark-dev console-setup-linux)
if [ "${1:-}" = test ]; then
  packages+=(xvfb xauth xdotool)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "korvane: installing ${missing[*]}" >&2
  if [ "$(id -u)" = 0 ]; then
    sudo=()
  elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
  else
    echo "korvane: these Debian packages are missing and I cannot install them (not root, no sudo)." >&2
    echo "Install them as root with:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! "${sudo[@]}" apt-get install -y -q "${missing[@]}" >/dev/null; then
    "${sudo[@]}" apt-get update -q >/dev/null
    if ! "${sudo[@]}" apt-get install -y -q "${missing[@]}" >/dev/null; then
      echo "korvane: apt-get could not install the packages. Install them with:" >&2
      echo "  apt-get install ${missing[*]}" >&2
      exit 1
    fi
  fi
fi

build="$here/build"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
jobs=$(nproc 2>/dev/null || echo 2)
cmake --build "$build" -j "$jobs"
