#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the formatting, builds everything with warnings as errors, runs every test, then builds
# the .deb from the same build and checks it; then the sanitizer build's tests and a short run of
# every fuzz target, and the Windows cross-build with its tests under wine, in build folders of
# their own. Usage: scripts/test.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

# Each stage's time is printed at the end: the whole command must stay within 45 minutes on two
# cores, and these say where the time goes.
timings=()
stage() {
  local name=$1 started=$SECONDS
  shift
  "$@"
  timings+=("$name $((SECONDS - started)) s")
}

stage "packages" scripts/install-deps.sh
stage "format" scripts/check-format.sh
# Tests and benchmarks on explicitly: scripts/run.sh may have turned them off in the same folder.
# Line tables only (-g1): enough for a failure's backtrace, and the build takes a third less time
# than with full debugging information.
stage "configure" cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZMU_WERROR=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DZMU_BUILD_TESTS=ON -DZMU_BUILD_BENCH=ON
stage "build" cmake --build "$build" -j "$(nproc)"
stage "tests" env QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure --timeout 900 -j "$(nproc)"
stage "package check" scripts/check-package.sh "$build"
stage "sanitizers" scripts/sanitize.sh "$build-asan"
stage "fuzzing" scripts/fuzz.sh 20 "$build-fuzz"
stage "windows" scripts/test-windows.sh "$build" "$build-win"
echo "test: $(IFS=','; echo "${timings[*]}" | sed 's/,/, /g'); all $SECONDS s"
