#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows device path under wine: zmutool.exe's device commands run through the programs' own
# hid.dll and SetupAPI code (loading from the system folder, discovery, CreateFileW, the feature
# reports) on stand-ins for those two DLLs in a wine prefix's system folder, which lead to the
# adapter emulator. The Linux zmutool runs the same commands on its own emulated adapter
# (ZMU_EMULATED_ADAPTER) from the same cassette: what both print, their exit statuses, the files
# they write and the cassette afterwards must be byte-identical.
# The prefix is one of its own (ZMU_DEVICE_WINEPREFIX, by default in the user's cache), so that the
# stand-ins never reach the other tests; wine's own DLLs are put back when the stage ends.
# Usage: scripts/test-windows-device.sh LINUX_BUILD WINDOWS_BUILD
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux_tool=$(realpath "$1/tools/zmutool/zmutool")
windows_tool=$(realpath "$2/tools/zmutool/zmutool.exe")
stand_ins=$(realpath "$2/tests/stand_in/system32")
fail() {
  echo "test-windows-device: $*" >&2
  exit 1
}
for dll in hid.dll setupapi.dll setupapi_wine.dll; do
  [[ -f "$stand_ins/$dll" ]] || fail "no $stand_ins/$dll: build the Windows build's tests first"
done

export WINEPREFIX=${ZMU_DEVICE_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/zmu-wine-device}
"$root/scripts/wine-run.sh" cmd /c exit  # made and started with wine's own DLLs
system32="$WINEPREFIX/drive_c/windows/system32"
work=$(mktemp -d)
# Wine's own, put back when the stage ends (setupapi_wine.dll is a copy of wine's setupapi.dll).
cp -f "$system32/hid.dll" "$work/wine-hid.dll"
cp -f "$stand_ins/setupapi_wine.dll" "$work/wine-setupapi.dll"
trap 'cp -f "$work/wine-hid.dll" "$system32/hid.dll"; cp -f "$work/wine-setupapi.dll" \
  "$system32/setupapi.dll"; rm -f "$system32/setupapi_wine.dll"; rm -rf "$work"' EXIT
cp -f "$stand_ins/hid.dll" "$stand_ins/setupapi.dll" "$stand_ins/setupapi_wine.dll" "$system32/"

# The cassette both start from: a program in zone 105, the rest empty.
cd "$work"
printf '%%0\r\n N0   T1 \r\n N1   S500 \r\n N2   M3 \r\n N15   G77 X3100 Z-11000 F35 P100 \r\n N202   M30 \r\n^\r\n' >program.txt
printf '%%1\r\n N0   T2 \r\n N5   G1 X100 Z-200 F50 \r\n N9   M30 \r\n^\r\n' >second.txt
"$linux_tool" new start.zmu
"$linux_tool" put start.zmu 105 program.txt --name "ВАЛ 12" >/dev/null

# Each command's standard output in a file of its own and its exit status in statuses.txt.
run_steps() {
  local folder=$1
  shift
  mkdir -p "$folder"
  cp start.zmu "$folder/cassette.zmu"
  cp second.txt "$folder/"
  cd "$folder"
  local step=0
  for command in "device status" "device list" "device read 105" \
    "device write 180 second.txt" "device read 180 -o read-180.txt" "device save saved.zmu"; do
    step=$((step + 1))
    local status=0
    # shellcheck disable=SC2086  # the command's words
    "$@" $command >"out-$step.txt" 2>>errors.log || status=$?
    echo "$command: $status" >>statuses.txt
  done
  cd "$work"
}

started=$SECONDS
ZMU_EMULATED_ADAPTER=cassette.zmu run_steps linux "$linux_tool"
WINEDLLOVERRIDES="hid,setupapi=n,b;mscoree,mshtml=" ZMU_STAND_IN_CASSETTE=cassette.zmu \
  run_steps windows timeout -k 10 300 "$root/scripts/wine-run.sh" "$windows_tool"

cat windows/statuses.txt
grep -q "device status: 0" windows/statuses.txt || fail "zmutool.exe found no adapter: $(cat windows/errors.log)"
mv linux/errors.log linux.errors.log
mv windows/errors.log windows.errors.log
if ! diff -r linux windows; then
  echo "--- zmutool.exe's messages:" >&2
  cat windows.errors.log >&2
  fail "zmutool.exe's device commands on the stand-ins and zmutool's on its emulator differ"
fi
files=$(find linux -type f | wc -l)
echo "test-windows-device: the device commands through hid.dll and SetupAPI: $files files" \
  "byte-identical with zmutool's ($((SECONDS - started)) s)"
