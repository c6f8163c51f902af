#!/usr/bin/env bash
# Installs what the tests need (as root, with apt-get), builds everything and runs every
# test: the native unit tests, then the COM server under Wine.
#   bash tests/run_all.sh
set -euo pipefail
cd "$(dirname "$0")/.."

NATIVE_PACKAGES=(cmake g++ make python3 libgtest-dev libbenchmark-dev libicu-dev pkg-config clang
                 libclang-rt-14-dev valgrind)
WINE_PACKAGES=(g++-mingw-w64-i686-win32 mingw-w64-tools libwine-dev wine wine32:i386 libwine:i386)

missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

install_packages() {
  local missing
  missing=$(missing_packages "${NATIVE_PACKAGES[@]}" "${WINE_PACKAGES[@]}")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: $missing" >&2
    echo "Install them as root:" >&2
    echo "  dpkg --add-architecture i386 && apt-get update && apt-get install -y $missing" >&2
    exit 1
  fi
  echo "Installing: $missing"
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get update -q
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing
}

install_packages

jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

echo "== native build and unit tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== COM server under Wine"
bash tests/wine/run_wine_tests.sh
