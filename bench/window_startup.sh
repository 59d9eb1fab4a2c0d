#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How long the window takes to come up: from starting PROGRAM until its window is mapped on a
# virtual X server, RUNS times (default 5), with the first run and the median of the others.
# Under wine (RUNNER scripts/wine-run.sh) the first run also starts wine's server.
# Usage: bench/window_startup.sh PROGRAM [RUNNER...]    (needs Xvfb and xdotool)
set -euo pipefail
program=$(realpath "${1:?usage: bench/window_startup.sh PROGRAM [RUNNER...]}")
runner=("${@:2}")
runs=${RUNS:-5}
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=$display QT_QPA_PLATFORM=xcb

times=()
for _ in $(seq "$runs"); do
  started=$(date +%s%N)
  "${runner[@]}" "$program" >/dev/null 2>&1 &
  pid=$!
  # The main window by its caption; wine's own hidden windows are never mapped.
  if ! timeout 60 xdotool search --sync --onlyvisible --name 'Z M U|З М У' >/dev/null 2>&1; then
    echo "window_startup: no window within 60 s" >&2
    kill "$pid" 2>/dev/null || true
    exit 1
  fi
  shown=$(date +%s%N)
  times+=($(((shown - started) / 1000000)))
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  sleep 1
done
rest=$(printf '%s\n' "${times[@]:1}" | sort -n)
median=$(sed -n "$(((runs) / 2))p" <<<"$rest")
echo "window_startup: $(basename "$program"): first ${times[0]} ms, median of the rest ${median} ms" \
  "(all: ${times[*]})"
