#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the export list of a stand-in DLL: the entry points it implements itself, and every other
# export of the system's own DLL forwarded to that DLL under a name of its own.
# Usage: forwarding_def.sh OBJDUMP SYSTEM_DLL FORWARD_TO OUTPUT.def OWN_ENTRY_POINT...
set -euo pipefail
objdump=$1
system_dll=$2
forward_to=$3
output=$4
shift 4
own=" $* "
{
  echo "EXPORTS"
  for name in "$@"; do
    echo "  $name"
  done
  "$objdump" -p "$system_dll" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*\([A-Za-z_][A-Za-z0-9_@?]*\)$/\1/p' |
    while read -r name; do
      [[ "$own" == *" $name "* ]] || echo "  $name=$forward_to.$name"
    done
} >"$output.new"
mv "$output.new" "$output"
