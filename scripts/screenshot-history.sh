#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/history.png and docs/history-ru.png: the History dialog of a zone with versions from
# two PCs and an image file, as the window test drives it, under a virtual X server.
# Builds nothing: pass the build folder (default: build).
# Usage: scripts/screenshot-history.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
test="$build/tests/app/history_test"

if [[ ! -x "$test" ]]; then
  echo "No $test: build it first (cmake --build $build --target history_test)" >&2
  exit 1
fi
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing: ZMU_WITH_XVFB=1 scripts/install-deps.sh" >&2
  exit 1
fi
mkdir -p docs
ZMU_SCREENSHOT_DIR="$PWD/docs" QT_QPA_PLATFORM=xcb timeout 300 \
  xvfb-run --auto-servernum --server-args="-screen 0 1280x900x24" \
  "$test" listsVersionsNewestFirstWithRepeatsCountedAndComparesTwo
echo "Wrote docs/history.png and docs/history-ru.png"
