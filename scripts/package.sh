#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb for installing with apt: a Release build of the programs alone (no tests, no
# benchmarks), then CPack. Installs the build's packages first, as the other scripts do.
# Usage: scripts/package.sh [build-dir]   (default: build-release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZMU_BUILD_TESTS=OFF \
  -DZMU_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target package
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/zmu_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || { echo "package.sh: $deb was not made" >&2; exit 1; }
[[ "$deb" == /* ]] || deb="./$deb"  # apt takes a path, not a bare file name, for a local .deb
echo "Made $deb; install it with: sudo apt install $deb"
