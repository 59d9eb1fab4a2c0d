#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/windows-en.png and docs/windows-ru.png: the Windows build's zmu-demo.exe under wine on
# a virtual X server, once the link monitor has read the sample cassette's catalog, as it opens
# when English or Russian was chosen last. Runs in a wine prefix of its own, so that the tests'
# settings are neither used nor changed. Builds nothing: pass the Windows build folder.
# Usage: scripts/screenshot-windows.sh WINDOWS_BUILD
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
demo=$(realpath "${1:?usage: scripts/screenshot-windows.sh WINDOWS_BUILD}/app/zmu-demo.exe")
for tool in xvfb-run import; do
  command -v "$tool" >/dev/null || {
    echo "$tool is missing: ZMU_WITH_XVFB=1 scripts/install-deps.sh" >&2
    exit 1
  }
done
export WINEPREFIX=${ZMU_SCREENSHOT_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/zmu-wine-screenshots}
"$root/scripts/wine-run.sh" cmd /c exit

# shot LANGUAGE OUT: the window in LANGUAGE (en or ru) on an 800x740 screen.
shot() {
  "$root/scripts/wine-run.sh" reg add 'HKCU\Software\zmu\zmu\window' /v language /d "$1" /f \
    >/dev/null 2>&1
  timeout 120 xvfb-run --auto-servernum --server-args="-screen 0 800x740x24" bash -c '
  set -euo pipefail
  "$1" "$2" </dev/null >/dev/null 2>&1 &
  demo_pid=$!
  trap "kill $demo_pid 2>/dev/null || true" EXIT
  sleep 15  # wine starts the program and Qt, then the monitor reads the catalog
  if ! kill -0 "$demo_pid" 2>/dev/null; then
    echo "zmu-demo.exe ended before the screenshot" >&2
    exit 1
  fi
  import -window root "$3"
' screenshot "$root/scripts/wine-run.sh" "$demo" "$2"
  # Without a window manager the window sits on a black screen: keep the window alone.
  convert "$2" -trim +repage "$2"
  echo "Wrote $2"
}

cd "$root"
shot en docs/windows-en.png
shot ru docs/windows-ru.png
