#!/usr/bin/env bash
# Takes docs/screenshot.png: zmu-demo under a virtual X server, once the link monitor has read the
# sample cassette's catalog. Builds nothing: pass the build folder (default: build).
# Usage: scripts/screenshot.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
demo="$build/app/zmu-demo"
out=docs/screenshot.png

if [[ ! -x "$demo" ]]; then
  echo "No $demo: build it first (cmake --build $build --target zmu-demo)" >&2
  exit 1
fi
for tool in xvfb-run import; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing: ZMU_WITH_XVFB=1 scripts/install-deps.sh" >&2
    exit 1
  fi
done
mkdir -p docs

# Inside the virtual display: start the demo, give the monitor two ticks and the window time to
# paint, grab the screen, stop the demo. The outer timeout guards against anything hanging.
timeout 60 xvfb-run --auto-servernum --server-args="-screen 0 800x740x24" bash -c '
  set -euo pipefail
  "$1" &
  demo_pid=$!
  trap "kill $demo_pid 2>/dev/null || true" EXIT
  sleep 3
  if ! kill -0 "$demo_pid" 2>/dev/null; then
    echo "zmu-demo ended before the screenshot" >&2
    exit 1
  fi
  import -window root "$2"
' screenshot "$demo" "$out"
echo "Wrote $out"
