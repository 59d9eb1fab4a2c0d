#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program under wine, quietly, in a wine prefix of its own in the user's cache
# (made on the first run, reused after). The build's CMAKE_CROSSCOMPILING_EMULATOR.
# Usage: scripts/wine-run.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/zmu-wine}
# No Mono or Gecko installer dialogs: the programs need neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Debian's wine64 package puts the loader here and not always a command on PATH.
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# Wine's own background programs (services.exe and the like) start with the first program and
# keep its standard output open as long as the wine server runs: started by a test, they would keep
# ctest waiting for that test's output to end. So the server is started here, kept for a minute
# after its last program, and those programs booted with no output; parallel runs wait for that.
mkdir -p "$WINEPREFIX"
(
  flock 9
  if [[ ! -f "$WINEPREFIX/.zmu-ready" ]]; then
    "$wine" wineboot --init </dev/null >/dev/null 2>&1 9>&-
    "$wineserver" -w 9>&-
    touch "$WINEPREFIX/.zmu-ready"
  fi
  # Without a display wine refuses every window, even the hidden ones Qt's offscreen platform
  # makes for its event loop; the null display driver takes over when X cannot.
  if [[ ! -f "$WINEPREFIX/.zmu-null-display" ]]; then
    "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11,null /f \
      </dev/null >/dev/null 2>&1 9>&-
    touch "$WINEPREFIX/.zmu-null-display"
  fi
  # Nothing that outlives this script keeps its output or the lock open.
  if "$wineserver" -p 60 </dev/null >/dev/null 2>&1 9>&-; then  # 2 when a server already runs
    "$wine" wineboot </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"$WINEPREFIX.lock"
exec "$wine" "$@"
