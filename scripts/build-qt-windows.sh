#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Qt the window needs for 64-bit Windows (Qt Base: Core, Gui, Widgets, Concurrent, Test
# and the Windows, offscreen and minimal platforms) with Debian's mingw-w64, from Debian's own
# qt6-base source package of the same version as the host's moc, uic and rcc. Takes about 75
# minutes of processor time (some 40 minutes on two idle cores); the result is about 80 MB.
# Point the Windows build at it with ZMU_QT_WINDOWS=PREFIX (scripts/test-windows.sh looks in the
# default PREFIX by itself).
# Usage: scripts/build-qt-windows.sh [PREFIX]   (default: ~/.cache/zmu/qt6-mingw)
# Needs: g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools cmake ninja-build
# debian-archive-keyring, and deb.debian.org within reach: the source comes through apt with a
# configuration of its own, so apt's sources need no deb-src line and stay as they are.
set -euo pipefail
prefix=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/zmu/qt6-mingw}
jobs=${ZMU_JOBS:-$(nproc)}

if [[ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ]]; then
  echo "build-qt-windows: Qt for Windows is already in $prefix"
  exit 0
fi
for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres cmake ninja apt-get; do
  command -v "$tool" >/dev/null || {
    echo "build-qt-windows: $tool is missing (see the usage above)" >&2
    exit 1
  }
done
# The host tools and the source must be one version: Qt refuses host tools of another.
version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null || true)
[[ -n "$version" ]] || {
  echo "build-qt-windows: qt6-base-dev-tools is not installed (moc, uic, rcc of the host)" >&2
  exit 1
}
# The host's CMake packages (Qt6HostInfo, the tools' targets) sit in Debian's multiarch folder,
# not in the QT_HOST_PATH/lib/cmake that Qt guesses.
host_cmake_dir=$(dpkg-query -L qt6-base-dev 2>/dev/null | grep '/cmake/Qt6HostInfo$' || true)
[[ -n "$host_cmake_dir" && "$(dpkg-query -W -f='${Version}' qt6-base-dev)" == "$version" ]] || {
  echo "build-qt-windows: qt6-base-dev $version is not installed (the host Qt's CMake packages)" >&2
  exit 1
}
host_cmake_dir=$(dirname "$host_cmake_dir")

work=$(mktemp -d "${TMPDIR:-/tmp}/zmu-qt-windows.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
# apt gets the source through a configuration of its own inside this folder: the system's sources
# need no deb-src line, and nothing of the system's apt state changes.
mkdir -p apt/sources apt/lists/partial apt/cache/archives/partial
cat >apt/sources/debian-src.sources <<'EOF2'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF2
# apt's download user cannot enter this private folder: apt downloads as the user running this.
private_apt=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/apt/sources"
  -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache"
  -o APT::Sandbox::User="$(id -un)")
if ! apt-get "${private_apt[@]}" update; then
  echo "build-qt-windows: cannot read Debian's source index from deb.debian.org" >&2
  exit 1
fi
if ! apt-get "${private_apt[@]}" source --download-only "qt6-base=$version"; then
  echo "build-qt-windows: Debian's source of qt6-base $version cannot be downloaded" >&2
  exit 1
fi
tar xf qt6-base_*.orig.tar.xz
source_dir=$(find . -maxdepth 1 -type d -name 'qtbase-everywhere-src-*' | head -n 1)
[[ -n "$source_dir" ]] || {
  echo "build-qt-windows: no qtbase source in the package" >&2
  exit 1
}

# Qt's DLLs link the GCC runtime as DLLs (libstdc++-6.dll and its kin go beside them), so this
# toolchain has none of the project's static linking.
cat >toolchain.cmake <<'EOF'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

# Installed beside the final folder and moved into place at the end: an interrupted build never
# leaves a folder that looks complete.
partial="$prefix.partial"
rm -rf "$partial"
mkdir -p "$(dirname "$prefix")"
# Debian's source lacks the Windows tablet library (tabletevent off). The window uses no OpenGL;
# INPUT_opengl=no turns dynamic GL off too, which the Windows platform plugin needs without it.
cmake -S "$source_dir" -B build -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_SHARED_LIBS=ON -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" \
  -DCMAKE_INSTALL_PREFIX="$partial" \
  -DBUILD_WITH_PCH=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF \
  -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF \
  -DFEATURE_zstd=OFF -DFEATURE_fontconfig=OFF -DFEATURE_tabletevent=OFF
ninja -C build -j "$jobs"
ninja -C build install
rm -rf "$prefix"
mv "$partial" "$prefix"
echo "build-qt-windows: Qt for Windows is in $prefix (from qt6-base $version)"
