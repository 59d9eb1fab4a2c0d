#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the formatting, builds everything with warnings as errors, runs every test, then builds
# the .deb from the same build and checks it; then the sanitizer build's tests and a short run of
# every fuzz target, and the Windows cross-build with its tests under wine, in build folders of
# their own. Usage: scripts/test.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

scripts/install-deps.sh
scripts/check-format.sh
# Tests and benchmarks on explicitly: scripts/run.sh may have turned them off in the same folder.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZMU_WERROR=ON \
  -DZMU_BUILD_TESTS=ON -DZMU_BUILD_BENCH=ON
cmake --build "$build" -j "$(nproc)"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
scripts/check-package.sh "$build"
scripts/sanitize.sh "$build-asan"
scripts/fuzz.sh 20 "$build-fuzz"
scripts/test-windows.sh "$build" "$build-win"
