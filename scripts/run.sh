#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the programs and starts one, passing the rest of the command line on to it.
# Usage: scripts/run.sh [zmu|zmu-demo] [ARGUMENT]...
#   scripts/run.sh                   zmu when a cassette adapter (USB 0483:5711) is plugged in,
#                                    otherwise zmu-demo, the same window on an emulated adapter
#   scripts/run.sh zmu backup.zmu    zmu on a cassette image file in place of the cassette
#   scripts/run.sh backup.zmu        the same: with arguments and no program named, zmu
# Installs only what building and running need (scripts/install-deps.sh run); the tests are not
# built.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build

scripts/install-deps.sh run
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZMU_BUILD_TESTS=OFF \
  -DZMU_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target zmu zmu-demo

adapter_present() {
  grep -qsi '^HID_ID=0003:00000483:00005711' /sys/bus/hid/devices/*/uevent
}

program=
case "${1:-}" in
  zmu | zmu-demo)
    program=$1
    shift
    ;;
esac
if [[ -z "$program" ]]; then
  if [[ $# -gt 0 ]]; then
    program=zmu  # an image file or an option is for zmu, which needs no adapter for either
  elif adapter_present; then
    program=zmu
  else
    program=zmu-demo
    echo "No cassette adapter found: starting zmu-demo, whose cassette is emulated and not kept"
  fi
fi
echo "Starting $program $*"
exec "$build/app/$program" "$@"
