#!/usr/bin/env bash
# Builds the program and starts it: `zmu` when a cassette adapter (USB 0483:5711) is plugged in,
# otherwise `zmu-demo`, the same window on an emulated adapter with a sample cassette.
# Usage: scripts/run.sh [zmu|zmu-demo]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target zmu zmu-demo

adapter_present() {
  grep -qsi '^HID_ID=0003:00000483:00005711' /sys/bus/hid/devices/*/uevent
}

program=${1:-}
if [[ -z "$program" ]]; then
  if adapter_present; then program=zmu; else program=zmu-demo; fi
fi
echo "Starting $program"
exec "$build/app/$program"
