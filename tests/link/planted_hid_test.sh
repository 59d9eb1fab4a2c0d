#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# zmutool.exe unpacked into a folder that also holds a hid.dll, as a Downloads folder might: its
# device commands take the system's hid.dll, and the planted one is never loaded (it would leave
# hid.dll.loaded beside itself). Neither is one in the current folder.
# Usage: planted_hid_test.sh ZMUTOOL.EXE PLANTED.DLL [EMULATOR...]
set -euo pipefail
zmutool=$1
plant=$2
shift 2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/program" "$folder/here"
cp "$zmutool" "$folder/program/zmutool.exe"
cp "$plant" "$folder/program/hid.dll"
cp "$plant" "$folder/here/hid.dll"

status=0
output=$(cd "$folder/here" && "$@" "$folder/program/zmutool.exe" device status 2>&1) || status=$?
echo "$output"
failed=0
for mark in "$folder/program/hid.dll.loaded" "$folder/here/hid.dll.loaded"; do
  if [[ -e "$mark" ]]; then
    echo "FAIL: the planted library was loaded: $mark" >&2
    failed=1
  fi
done
# No adapter under wine (exit 3), and the library itself was found: no message about hid.dll.
if [[ $status -ne 3 ]]; then
  echo "FAIL: zmutool device status ended with $status, not 3 (no adapter)" >&2
  failed=1
fi
if grep -qi "hid.dll" <<<"$output"; then
  echo "FAIL: the system's hid.dll was not loaded" >&2
  failed=1
fi
exit $failed
