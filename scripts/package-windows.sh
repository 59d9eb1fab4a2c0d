#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes zmutool-VERSION-win64.zip in a Windows build folder: zmutool.exe (linked statically, so it
# needs no DLL beside it) and its README.
# Usage: scripts/package-windows.sh WINDOWS_BUILD
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:?usage: scripts/package-windows.sh WINDOWS_BUILD}")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n "$version" ]] || { echo "package-windows: no project version in $build" >&2; exit 1; }
name=zmutool-$version-win64

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
x86_64-w64-mingw32-strip -o "$stage/$name/zmutool.exe" "$build/tools/zmutool/zmutool.exe"
# The README with Windows line ends, for Notepad.
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$root/packaging/windows/README.txt" \
  >"$stage/$name/README.txt"

# A program that asks for a DLL the zip does not hold would not start on a bare Windows.
dlls=$(x86_64-w64-mingw32-objdump -p "$stage/$name/zmutool.exe" | sed -n 's/^\s*DLL Name: //p')
for dll in $dlls; do
  case "${dll,,}" in
    kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | shell32.dll | ws2_32.dll | bcrypt.dll | ole32.dll) ;;
    api-ms-win-*) ;;
    *) echo "package-windows: zmutool.exe needs $dll, which Windows does not have" >&2; exit 1 ;;
  esac
done

rm -f "$build/$name.zip"
(cd "$stage" && cmake -E tar cf "$build/$name.zip" --format=zip "$name")
echo "package-windows: $build/$name.zip ($(stat -c %s "$build/$name.zip") bytes)"
