#!/usr/bin/env bash
# Installs the Debian packages the game needs (those missing only), then configures and builds.
# Used by ./play and ./run-tests; `scripts/setup.sh test` also installs what the tests need.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libgif-dev zlib1g-dev libgtest-dev libgmock-dev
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
  # Whatever stands in the way (not root, no sudo, sudo refused, no package source), the
  # player gets the one line that installs what is missing.
  cannot_install() {
    echo "korvane: $1" >&2
    echo "Install the missing Debian packages as root with:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  }
  export DEBIAN_FRONTEND=noninteractive
  if [ "$(id -u)" = 0 ]; then
    as_root=()
  elif command -v sudo >/dev/null 2>&1; then
    # sudo drops the environment: keep apt-get from asking questions about the keyboard.
    as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
  else
    cannot_install "these Debian packages are missing: ${missing[*]} (not root, and no sudo)."
  fi
  echo "korvane: installing ${missing[*]}" >&2
  if ! "${as_root[@]}" apt-get install -y -q "${missing[@]}" >/dev/null; then
    "${as_root[@]}" apt-get update -q >/dev/null || true
    "${as_root[@]}" apt-get install -y -q "${missing[@]}" >/dev/null ||
      cannot_install "apt-get could not install ${missing[*]}."
  fi
fi

build="$here/build"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_WERROR="${KORVANE_WERROR:-OFF}" >/dev/null
fi
jobs=$(nproc 2>/dev/null || echo 2)
cmake --build "$build" -j "$jobs"
