#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the PNG sizes of the program's icon from packaging/icons/zmu.svg, after the SVG changes.
# The PNGs are kept in the repository so that building needs no SVG renderer.
# Needs rsvg-convert (package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" zmu.svg --output "zmu-$size.png"
done
echo "Rendered zmu-16.png to zmu-256.png"
