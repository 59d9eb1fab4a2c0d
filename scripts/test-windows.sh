#!/usr/bin/env bash
# The Windows stage of the test command: cross-builds everything but the window with mingw-w64,
# runs every test program under wine, compares zmutool.exe with the Linux zmutool of LINUX_BUILD
# and makes the zip. Prints how long the build and the tests took.
# Usage: scripts/test-windows.sh LINUX_BUILD [WINDOWS_BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${1:?usage: scripts/test-windows.sh LINUX_BUILD [WINDOWS_BUILD]}
build=${2:-$linux_build-win}

started=$SECONDS
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZMU_WERROR=ON -DZMU_BUILD_GUI=OFF
# The wine prefix is made once, before the build runs the test programs to list their tests.
scripts/wine-run.sh cmd /c exit
cmake --build "$build" -j "$(nproc)"
built=$SECONDS

ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
tested=$SECONDS

scripts/compare-zmutool-windows.sh "$linux_build" "$build"
scripts/package-windows.sh "$build"
echo "test-windows: cross-build $((built - started)) s, tests under wine $((tested - built)) s"
