#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# History and the search as a program started anew meets them: each case of archive_bench's
# BM_HistoryCold and BM_SearchCold alone in a process of its own, one iteration, RUNS times
# (default 5); prints the median and the slowest in milliseconds. The archive is the one
# ZMU_ARCHIVE_BENCH_DIR and ZMU_ARCHIVE_BENCH_RECORDS name, made by an earlier run of the bench.
# Usage: bench/archive/cold_start.sh BUILD_DIR
set -euo pipefail
bench=${1:?usage: bench/archive/cold_start.sh BUILD_DIR}/bench/archive/archive_bench
runs=${RUNS:-5}
for case in 'BM_HistoryCold$' 'BM_SearchCold/0$' 'BM_SearchCold/1$' 'BM_SearchCold/2$'; do
  times=()
  for _ in $(seq "$runs"); do
    times+=("$("$bench" --benchmark_filter="$case" --benchmark_min_time=0 \
      --benchmark_format=csv 2>/dev/null | awk -F, 'NR == 2 { printf "%d", $3 }')")
  done
  sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  echo "cold_start: ${case%$} median ${sorted[$((runs / 2))]} ms," \
    "slowest ${sorted[$((runs - 1))]} ms (${times[*]})"
done
