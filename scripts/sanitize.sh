#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libraries without Qt and their tests with GCC's address and undefined-behaviour
# sanitizers and runs the tests: any memory error, leak or undefined behaviour fails the run.
# Usage: scripts/sanitize.sh [build-dir] [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-asan}
shift || true

scripts/install-deps.sh
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# Assertions on, line tables only. -O1, as the address sanitizer's authors advise: without any
# optimisation the fault matrix's emulated exchanges run several times slower, and the tests then
# take longer than the build; the sanitizer checks every access at any level.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DZMU_WERROR=ON -DZMU_BUILD_GUI=OFF -DZMU_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build" -j "$(nproc)"
# No suppressions: every report is a fault to fix. Leaks are checked at every test program's exit.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The whole-cassette fault matrix takes every 499th exchange here instead of every 97th (still every
# exchange of the first and last blocks and the catalog): the sanitizers make each run many times
# slower, and the test command's native run takes the denser sample.
export ZMU_FAULT_MATRIX_STRIDE=${ZMU_FAULT_MATRIX_STRIDE:-499}
ctest --test-dir "$build" --output-on-failure --timeout 900 -j "$(nproc)" "$@"
