#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Ending the window program with a signal, as a desktop session or a terminal does: the window
# closes as its Exit button closes it, the process exits 0 and the image's lock file is gone.
# Usage: signal_close_test.sh PROGRAM ZMUTOOL (built).
set -uo pipefail
program=$1
zmutool=$2
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

for signal in TERM INT HUP; do
  image="$work/shop $signal.zmu"
  lock="$work/.shop $signal.zmu.lock"
  "$zmutool" new "$image" >/dev/null || { echo "FAIL: zmutool new"; exit 1; }
  "$program" "$image" >"$work/out" 2>&1 &
  pid=$!
  # The program takes the image's lock only once it closes on a signal: the lock file tells the
  # test it may send one. Bounded by a minute, for a machine under load.
  for _ in $(seq 600); do
    [[ -e "$lock" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [[ ! -e "$lock" ]]; then
    echo "FAIL: SIG$signal: the program never took the image's lock"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    cat "$work/out"
    failures=$((failures + 1))
    continue
  fi
  kill -"$signal" "$pid"
  # Two minutes before a program that has not ended counts as hung, for a machine under load.
  status=timeout
  for _ in $(seq 1200); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      break
    fi
    sleep 0.1
  done
  if [[ $status == timeout ]]; then
    echo "FAIL: SIG$signal: the program did not end"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    failures=$((failures + 1))
  elif [[ $status -ne 0 || -e "$lock" ]]; then
    echo "FAIL: SIG$signal: exit $status, lock file $([[ -e "$lock" ]] && echo left || echo gone)"
    cat "$work/out"
    failures=$((failures + 1))
  fi
done

[[ $failures -eq 0 ]] && echo "all signals closed the window"
exit $((failures > 0))
