#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/screenshot.png and, of the Russian window, docs/screenshot-ru.png: zmu-demo under a
# virtual X server, once the link monitor has read the sample cassette's catalog. The demo runs
# with settings of its own, so the user's are neither used nor changed. Then docs/history.png and
# docs/history-ru.png: the History dialog of a zone with versions from two PCs and an image file,
# as its window test drives it. Builds nothing: pass the build folder (default: build).
# Usage: scripts/screenshot.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
demo="$build/app/zmu-demo"
history_test="$build/tests/app/history_test"

for program in "$demo" "$history_test"; do
  if [[ ! -x "$program" ]]; then
    echo "No $program: build it first (cmake --build $build --target zmu-demo history_test)" >&2
    exit 1
  fi
done
for tool in xvfb-run import; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing: ZMU_WITH_XVFB=1 scripts/install-deps.sh" >&2
    exit 1
  fi
done
mkdir -p docs
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT

# shot LANGUAGE OUT: the window in LANGUAGE (en or ru), as it opens when that was chosen last.
shot() {
  mkdir -p "$config/zmu"
  printf '[window]\nlanguage=%s\n' "$1" >"$config/zmu/zmu.conf"
  XDG_CONFIG_HOME="$config" take "$2"
  echo "Wrote $2"
}

# Inside the virtual display: start the demo, give the monitor two ticks and the window time to
# paint, grab the screen, stop the demo. The outer timeout guards against anything hanging.
take() {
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
' screenshot "$demo" "$1"
}

shot en docs/screenshot.png
shot ru docs/screenshot-ru.png

ZMU_SCREENSHOT_DIR="$PWD/docs" QT_QPA_PLATFORM=xcb timeout 300 \
  xvfb-run --auto-servernum --server-args="-screen 0 1280x900x24" \
  "$history_test" listsVersionsNewestFirstWithRepeatsCountedAndComparesTwo
echo "Wrote docs/history.png and docs/history-ru.png"
