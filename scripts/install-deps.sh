#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages a task needs. Does nothing when they are all present; otherwise
# needs root (or sudo).
# Usage: scripts/install-deps.sh [run|test]
#   run   building the programs and running them
#   test  that, and what the tests, the checks and the Windows build need (the default)
set -euo pipefail
set_name=${1:-test}

# Building zmu, zmu-demo and zmutool, and what the window uses at run time.
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libhidapi-dev libhidapi-hidraw0
  # The archive's content hash (SHA-256) from OpenSSL's libcrypto.
  libssl-dev
  fonts-wine fonts-dejavu-extra qt6-translations-l10n
)
case "$set_name" in
  run) ;;
  test)
    packages+=(
      # The tests and the benchmarks.
      libgtest-dev libgmock-dev libbenchmark-dev
      # The format check and the package check.
      clang-format lintian desktop-file-utils appstream shared-mime-info man-db file
      bash-completion
      # The fuzz targets: clang with libFuzzer.
      clang
      # The Windows build and its tests: mingw-w64, GoogleTest's sources for it, wine to run them.
      g++-mingw-w64-x86-64-posix googletest wine64
      # The window for Windows: the host's Qt tools, the icon, the shipped font and the installer.
      qt6-base-dev-tools icoutils fonts-dejavu-core nsis
    )
    ;;
  *)
    echo "Usage: scripts/install-deps.sh [run|test]" >&2
    exit 2
    ;;
esac
# For the screenshot script and running the window without a display.
if [[ "${ZMU_WITH_XVFB:-0}" == 1 ]]; then
  packages+=(xvfb xauth imagemagick x11-apps)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
