#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang (libFuzzer, address and undefined-behaviour sanitizers) and
# runs each for a bounded time, starting from its seed corpus and what earlier runs found.
# Usage: scripts/fuzz.sh [seconds-per-target] [build-dir]
# Targets run side by side, one a core. A finding stops nothing else: every target runs, the failed
# ones are named at the end, and the input that failed is kept in BUILD-DIR/fuzz/findings/TARGET/
# (rerun it: BUILD-DIR/fuzz/TARGET_fuzz FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=${2:-build-fuzz}

scripts/install-deps.sh
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZMU_WERROR=ON \
  -DZMU_BUILD_FUZZ=ON -DZMU_BUILD_GUI=OFF -DZMU_BUILD_TESTS=OFF -DZMU_BUILD_BENCH=OFF >/dev/null
targets=(parser decoder image names cp1251)
cmake --build "$build" -j "$(nproc)" --target fuzz_seeds "${targets[@]/%/_fuzz}"

# The longest input each target is given: a few lines more than a zone's program text, a zone
# image with its header, a zone and a catalog with a long listing.
declare -A max_len=([parser]=16384 [decoder]=8195 [image]=32768 [names]=4096 [cp1251]=4096)
# Runs one target; its outcome goes to BUILD-DIR/fuzz/TARGET.outcome, so that targets can run side by
# side, one a core.
fuzz_target() {
  local target=$1
  local corpus="$build/fuzz/corpus/$target" findings="$build/fuzz/findings/$target"
  local log="$build/fuzz/$target.log"
  mkdir -p "$corpus" "$findings"
  if "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len="${max_len[$target]}" \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
      "$corpus" "$build/fuzz/seeds/$target" >"$log" 2>&1; then
    echo passed >"$build/fuzz/$target.outcome"
  else
    echo failed >"$build/fuzz/$target.outcome"
  fi
}

for target in "${targets[@]}"; do
  rm -f "$build/fuzz/$target.outcome"
  fuzz_target "$target" &
  while [[ $(jobs -rp | wc -l) -ge $(nproc) ]]; do
    sleep 1
  done
done
wait

passed=0
failed=()
for target in "${targets[@]}"; do
  log="$build/fuzz/$target.log"
  if [[ "$(cat "$build/fuzz/$target.outcome" 2>/dev/null)" == passed ]]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz $target: ${runs:-?} inputs in ${seconds} s, no finding"
    passed=$((passed + 1))
  else
    echo "fuzz $target: FINDING (log: $log)"
    tail -n 40 "$log"
    failed+=("$target")
  fi
done
echo "fuzz: $passed passed, ${#failed[@]} failed"
[[ ${#failed[@]} -eq 0 ]]
