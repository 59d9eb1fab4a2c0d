#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Tries the Windows installer of a build under wine as an operator would, silently: installs into a
# temporary folder, checks the files, the Start-menu entries, the .zmu association and that the
# installed programs start from that folder alone; then uninstalls and checks that none of it is
# left. Prints every check that fails and exits 1 if any did.
# Usage: scripts/check-windows-installer.sh WINDOWS_BUILD
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:?usage: scripts/check-windows-installer.sh WINDOWS_BUILD}")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
installer="$build/zmu-$version-win64.exe"
[[ -f "$installer" ]] || {
  echo "check-windows-installer: no $installer (cpack in $build makes it)" >&2
  exit 1
}
folder=$(mktemp -d "${TMPDIR:-/tmp}/zmu-install.XXXXXX")
# A wine prefix of its own, made for this check and removed after it: in a shared one, an
# installation left by an interrupted earlier run makes the installer ask whether to remove it,
# a box nobody answers in a silent run.
export WINEPREFIX=$folder.prefix
cleanup() {
  WINEPREFIX=$folder.prefix "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -k \
    2>/dev/null || true
  rm -rf "$folder" "$folder.prefix" "$folder.prefix.lock" "$folder.demo.log" "$folder.install.log"
}
trap cleanup EXIT
# Wine would copy Start-menu entries and file associations to the Linux desktop: not from a test.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
unset WINEPATH QT_PLUGIN_PATH  # the installed programs find everything beside them
# Every step has a bound: a program that waits for an answer under wine fails the check instead of
# holding the test command. A wine program that ignores the TERM is killed 10 s later.
wine_run() { timeout -k 10 300 "$root/scripts/wine-run.sh" "$@" </dev/null; }

failures=0
fail() {
  echo "check-windows-installer: FAIL: $*"
  failures=$((failures + 1))
}

windows_folder="Z:${folder//\//\\}"
menu_entries() {
  find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/ZMU cassette tool/*' -name '*.lnk'
}
registry_value() { wine_run reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p'; }
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZMU'

# The prefix is made and booted before the installer runs.
wine_run cmd /c exit >/dev/null 2>&1 || true
# /D must come last and unquoted, as NSIS wants it.
# NSIS asks for the free space on Z:, which wine answers with a warning: not a failure. Status 53
# (bad network path) is wine's, not the installer's: seen once in a fresh prefix, when wine could
# not yet map the installer's path; that one is tried once more.
run_installer() { wine_run "$installer" /S "/D=$windows_folder" 2>"$folder.install.log"; }
status=0
run_installer || status=$?
if [[ $status -eq 53 ]]; then
  echo "check-windows-installer: wine could not start the installer (53); trying once more"
  status=0
  run_installer || status=$?
fi
[[ $status -eq 0 ]] || fail "the installer ended with $status: $(tail -n 20 "$folder.install.log")"
rm -f "$folder.install.log"

for file in zmu.exe zmu-demo.exe bin/zmutool.exe Uninstall.exe Qt6Core.dll Qt6Gui.dll \
  Qt6Widgets.dll Qt6Concurrent.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll \
  platforms/qwindows.dll styles/qwindowsvistastyle.dll fonts/DejaVuSansCondensed-Bold.ttf \
  fonts/DejaVuSansMono.ttf translations/qtbase_ru.qm THIRD-PARTY.txt; do
  [[ -f "$folder/$file" ]] || fail "not installed: $file"
done
[[ ! -e "$folder/Qt6Test.dll" ]] || fail "the tests' Qt6Test.dll was installed"
[[ $(menu_entries | wc -l) -ge 3 ]] || fail "Start-menu entries missing: $(menu_entries)"
command=$(registry_value 'HKCR\zmu.image\shell\open\command')
[[ "$command" == "\"$windows_folder\\zmu.exe\" \"%1\"" ]] ||
  fail "*.zmu does not open in the installed zmu.exe: '$command'"
[[ $(registry_value 'HKCR\.zmu') == zmu.image ]] || fail "no .zmu association"
wine_run reg query "$uninstall_key" >/dev/null 2>&1 || fail "not listed among installed programs"

# Started from the installed folder with nothing else on the DLL or plugin path.
version_line=$(wine_run "$folder/zmu.exe" --version 2>&1 | tr -d '\r') || true
# The version comes first; the licence follows it.
[[ "${version_line%%$'\n'*}" == "zmu $version" ]] ||
  fail "installed zmu.exe --version said '$version_line'"
tool_line=$(wine_run "$folder/bin/zmutool.exe" --version 2>&1 | tr -d '\r') || true
[[ "$tool_line" == *"$version"* ]] || fail "installed zmutool.exe --version said '$tool_line'"
# The window comes up and stays (timeout ends it): it found its platform plugin and style. Wine
# ends only the thread a TERM reaches, so the KILL that follows may be what ends the program.
status=0
QT_QPA_PLATFORM=offscreen timeout -k 10 20 "$root/scripts/wine-run.sh" "$folder/zmu-demo.exe" \
  </dev/null >"$folder.demo.log" 2>&1 || status=$?
[[ $status -eq 124 || $status -eq 137 ]] ||
  fail "installed zmu-demo.exe ended with $status: $(cat "$folder.demo.log")"
rm -f "$folder.demo.log"

# The uninstaller copies itself away and removes the folder from there: wait for it.
wine_run "$folder/Uninstall.exe" /S 2>/dev/null || fail "the uninstaller ended with $?"
for _ in $(seq 60); do
  [[ -e "$folder" ]] || break
  sleep 1
done
if [[ -e "$folder" ]]; then
  fail "left after uninstalling: $(cd "$folder" && find . -mindepth 1 | head -n 20 | tr '\n' ' ')"
fi
[[ -z $(menu_entries) ]] || fail "Start-menu entries left: $(menu_entries)"
[[ -z $(registry_value 'HKCR\zmu.image\shell\open\command') ]] || fail "association left"
[[ -z $(registry_value 'HKCR\.zmu') ]] || fail ".zmu left registered"
! wine_run reg query "$uninstall_key" >/dev/null 2>&1 || fail "still listed as installed"

if [[ $failures -gt 0 ]]; then
  echo "check-windows-installer: $failures check(s) failed" >&2
  exit 1
fi
echo "check-windows-installer: $(basename "$installer") ($(stat -c %s "$installer") bytes)" \
  "installs, starts and uninstalls silently under wine"
