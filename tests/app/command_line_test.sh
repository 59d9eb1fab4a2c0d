#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window program's command line, run as a user runs it: what it accepts, what it refuses and
# what it says. Usage: command_line_test.sh PROGRAM [RUNNER] (PROGRAM is zmu or zmu-demo, built;
# RUNNER runs it, as wine runs the Windows build).
set -uo pipefail
program=$1
runner=("${@:2}")
name=$(basename "$program" .exe)
export QT_QPA_PLATFORM=offscreen
failures=0

# expect EXIT_CODE PATTERN ARGUMENT...: the program exits with EXIT_CODE and its output (standard
# output and error together) holds PATTERN.
expect() {
  local code=$1 pattern=$2
  shift 2
  local output status
  # A hang fails the test; a machine under load, or wine starting, is far from the limit.
  output=$(timeout 300 "${runner[@]}" "$program" "$@" 2>&1)
  status=$?
  if [[ $status -ne $code || "$output" != *"$pattern"* ]]; then
    echo "FAIL: $name $*: exit $status (expected $code), output:"
    echo "$output"
    failures=$((failures + 1))
  fi
}

expect 0 "Usage: $name [OPTION]... [IMAGE]" --help
expect 0 "--image IMAGE" --help
expect 0 "License GPLv3+: GNU GPL version 3 or later" --version
expect 0 "License GPLv3+: GNU GPL version 3 or later" -V  # as zmutool -V
expect 0 "-V, --version" --help
expect 2 "$name: --image needs an image file (see '$name --help')" --image
expect 2 "$name: unknown argument 'second.zmu'" first.zmu second.zmu
expect 2 "$name: unknown argument '--no-such-option'" --no-such-option

[[ $failures -eq 0 ]] && echo "all cases passed"
exit $((failures > 0))
