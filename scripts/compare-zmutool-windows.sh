#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# zmutool.exe under wine against the Linux zmutool on the same inputs: the images, listings,
# extracts and dumps they write must be byte-identical. The inputs include a program file named in
# Cyrillic, a zone name in Cyrillic and an extract to standard output.
# Usage: scripts/compare-zmutool-windows.sh LINUX_BUILD WINDOWS_BUILD
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux_tool=$(realpath "$1/tools/zmutool/zmutool")
windows_tool=$(realpath "$2/tools/zmutool/zmutool.exe")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same steps in a folder of each system's own; every result is a file in that folder.
run_steps() {
  local folder=$1
  shift
  mkdir -p "$folder"
  cd "$folder"
  printf '%%0\r\n N0   T1 \r\n N1   S500 \r\n N2   M3 \r\n N10   #Z17400 \r\n N12   U4200 \r\n N15   G77 X3100 Z-11000 F35 P100 \r\n N202   M30 \r\n^\r\n' >ВАЛ.txt
  printf '%%1\r\n N0   T2 \r\n N5   G1 X100 Z-200 F50 \r\n N9   M30 \r\n^\r\n' >prog.txt
  "$@" new c.zmu
  "$@" put c.zmu 105 ВАЛ.txt
  "$@" put c.zmu 180 prog.txt --name "Деталь №7"
  "$@" list c.zmu >list.txt
  "$@" extract c.zmu 105 >extract-105-stdout.txt
  "$@" extract c.zmu 180 --all-frames -o extract-180.txt
  "$@" check ВАЛ.txt >check.txt
  "$@" dump c.zmu dump >/dev/null
  cd "$work"
}

run_steps "$work/linux" "$linux_tool"
run_steps "$work/windows" timeout -k 10 300 "$root/scripts/wine-run.sh" "$windows_tool"

# Every file either side wrote, compared byte for byte.
cd "$work"
if ! diff -r linux windows; then
  echo "compare-zmutool-windows: zmutool.exe and zmutool differ" >&2
  exit 1
fi
files=$(find linux -type f | wc -l)
echo "compare-zmutool-windows: $files files byte-identical from zmutool and zmutool.exe"
