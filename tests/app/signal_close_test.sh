#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Ending the window program with a signal, as a desktop session or a terminal does: the window
# closes without asking anything, the process exits 0 and the image's lock file is gone. Unsaved
# text kept in the recovery file stays there for the next start, which offers it again.
# Usage: signal_close_test.sh PROGRAM ZMUTOOL (built).
set -uo pipefail
program=$1
zmutool=$2
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
# The program's data folder, where the recovery file lies, is the test's own; so are its settings,
# its archive in the documents folder and the archive's index in the cache: nothing of the user's.
export XDG_DATA_HOME="$work/data" HOME="$work/home"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DOCUMENTS_DIR
mkdir -p "$HOME"
recovery="$XDG_DATA_HOME/$(basename "$program")/unsaved-text.txt"

# Starts the program on the image, waits until it holds the image's lock (so it ends on a signal),
# sends the signal and waits for the end. Prints the exit status, or "timeout" or "nolock".
run_and_signal() {
  local image=$1 lock=$2 signal=$3 pid status
  "$program" "$image" >"$work/out" 2>&1 &
  pid=$!
  # The program takes the image's lock only once it ends on a signal: the lock file tells the
  # test it may send one. Bounded by a minute, for a machine under load.
  for _ in $(seq 600); do
    [[ -e "$lock" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [[ ! -e "$lock" ]]; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    echo nolock
    return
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
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  echo "$status"
}

for signal in TERM INT HUP; do
  image="$work/shop $signal.zmu"
  lock="$work/.shop $signal.zmu.lock"
  "$zmutool" new "$image" >/dev/null || { echo "FAIL: zmutool new"; exit 1; }
  status=$(run_and_signal "$image" "$lock" "$signal")
  if [[ $status == nolock ]]; then
    echo "FAIL: SIG$signal: the program never took the image's lock"
    cat "$work/out"
    failures=$((failures + 1))
  elif [[ $status == timeout ]]; then
    echo "FAIL: SIG$signal: the program did not end"
    failures=$((failures + 1))
  elif [[ $status -ne 0 || -e "$lock" ]]; then
    echo "FAIL: SIG$signal: exit $status, lock file $([[ -e "$lock" ]] && echo left || echo gone)"
    cat "$work/out"
    failures=$((failures + 1))
  elif [[ -e "$recovery" ]]; then
    echo "FAIL: SIG$signal: a recovery file without any unsaved text"
    failures=$((failures + 1))
  fi
done

# Unsaved text a crash or a signal left: each start offers it, and SIGTERM while the offer waits
# for its answer ends the program at once, the text kept for the next start.
image="$work/shop recovered.zmu"
lock="$work/.shop recovered.zmu.lock"
"$zmutool" new "$image" >/dev/null || { echo "FAIL: zmutool new"; exit 1; }
mkdir -p "$(dirname "$recovery")"
printf 'zmu unsaved text, kept at 2026-12-17T09:05:00\nN1 G1 X100\nN2 Z-20\n' >"$recovery"
cp "$recovery" "$work/recovery.expected"
for start in first next; do
  status=$(run_and_signal "$image" "$lock" TERM)
  if [[ $status != 0 || -e "$lock" ]]; then
    echo "FAIL: SIGTERM during the $start start's offer: exit $status," \
      "lock file $([[ -e "$lock" ]] && echo left || echo gone)"
    cat "$work/out"
    failures=$((failures + 1))
  elif ! cmp -s "$recovery" "$work/recovery.expected"; then
    echo "FAIL: SIGTERM during the $start start's offer: the recovery file was not kept as it was"
    failures=$((failures + 1))
  fi
done

[[ $failures -eq 0 ]] && echo "all signals ended the program"
exit $((failures > 0))
