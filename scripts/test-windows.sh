#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows stage of the test command: cross-builds the programs with mingw-w64, runs every test
# program under wine, compares zmutool.exe with the Linux zmutool of LINUX_BUILD, runs
# zmutool.exe's device commands through its own hid.dll and SetupAPI path on stand-ins for those
# DLLs (scripts/test-windows-device.sh) and makes the zips; with Qt for Windows it builds the
# window too, runs the window's tests under wine, makes the installer and installs and uninstalls
# it silently under wine. Prints how long each part took.
# Qt for Windows is looked for in ZMU_QT_WINDOWS, then ../shared/qt6-mingw beside the project,
# then the folder scripts/build-qt-windows.sh builds into; with none, the window is left out.
# Usage: scripts/test-windows.sh LINUX_BUILD [WINDOWS_BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${1:?usage: scripts/test-windows.sh LINUX_BUILD [WINDOWS_BUILD]}
build=${2:-$linux_build-win}

qt=${ZMU_QT_WINDOWS:-}
if [[ -z "$qt" ]]; then
  for candidate in ../shared/qt6-mingw "${XDG_CACHE_HOME:-$HOME/.cache}/zmu/qt6-mingw"; do
    if [[ -f "$candidate/lib/cmake/Qt6/Qt6Config.cmake" ]]; then
      qt=$(realpath "$candidate")
      break
    fi
  done
fi
if [[ -n "$qt" ]]; then
  echo "test-windows: the window with Qt for Windows from $qt"
  options=(-DZMU_BUILD_GUI=ON "-DZMU_QT_WINDOWS=$qt")
else
  echo "test-windows: no Qt for Windows (ZMU_QT_WINDOWS, ../shared/qt6-mingw or" \
    "scripts/build-qt-windows.sh): building and testing everything but the window"
  options=(-DZMU_BUILD_GUI=OFF)
fi
if command -v ccache >/dev/null; then
  options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

started=$SECONDS
# Line tables only, as in the Linux build: a third off the build time.
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DZMU_WERROR=ON "${options[@]}"
# The wine prefix is made once, before ctest starts the test programs, each first to list its tests.
scripts/wine-run.sh cmd /c exit
cmake --build "$build" -j "$(nproc)"
built=$SECONDS

ctest --test-dir "$build" --output-on-failure --timeout 900 -j "$(nproc)"
tested=$SECONDS

scripts/compare-zmutool-windows.sh "$linux_build" "$build"
scripts/test-windows-device.sh "$linux_build" "$build"
scripts/package-windows.sh "$build"
if [[ -n "$qt" ]]; then
  (cd "$build" && cpack)
  scripts/check-windows-installer.sh "$build"
fi
packaged=$SECONDS
echo "test-windows: cross-build $((built - started)) s, tests under wine $((tested - built)) s," \
  "packages and installer $((packaged - tested)) s"
