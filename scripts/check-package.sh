#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb in a configured build folder and checks it as a user's machine meets it:
# lintian, its control fields, the files it installs, its maintainer scripts, its programs run
# from an unpacked copy, and its desktop entries, metainfo, MIME type and man pages as installed.
# Needs neither a display nor the network. Usage: scripts/check-package.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

fail() {
  echo "check-package: $*" >&2
  exit 1
}

cmake --build "$build" --target package
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n "$version" ]] || fail "no project version in $build/CMakeCache.txt"
deb="$build/zmu_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || fail "$deb was not made"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== lintian"
# Run as root, lintian says so first; that line is left out.
status=0
lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || status=$?
grep -v '^running with root privileges' "$work/lintian" || true
[[ $status -eq 0 ]] || fail "lintian reports errors or warnings on $deb"

echo "== control fields"
field() { dpkg-deb --field "$deb" "$1"; }
[[ "$(field Package)" == zmu ]] || fail "package name '$(field Package)'"
[[ "$(field Version)" == "$version" ]] || fail "package version '$(field Version)', not $version"
[[ "$(field Maintainer)" == *@* ]] || fail "maintainer '$(field Maintainer)'"
depends=$(field Depends)
# libhidapi-hidraw0 is named by hand; the others come from dpkg-shlibdeps.
for package in libhidapi-hidraw0 libc6 libstdc++6 libqt6widgets6; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done
# The programs carry their own Windows-1251 table; ICU comes only through Qt.
[[ "$depends" != *libicu* ]] || fail "Depends names ICU: $depends"
[[ "$(field Recommends)" == "fonts-dejavu-extra, qt6-translations-l10n, fonts-wine" ]] || fail "Recommends '$(field Recommends)'"

echo "== installed files"
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
expected=(
  /usr/bin/zmu /usr/bin/zmu-demo /usr/bin/zmutool
  /usr/share/applications/zmu.desktop /usr/share/applications/zmu-demo.desktop
  /usr/share/icons/hicolor/scalable/apps/zmu.svg
  /usr/share/metainfo/local.zmu.zmu.metainfo.xml
  /usr/lib/udev/rules.d/60-zmu-adapter.rules
  /usr/share/mime/packages/zmu.xml
  /usr/share/man/man1/zmu.1.gz /usr/share/man/man1/zmu-demo.1.gz /usr/share/man/man1/zmutool.1.gz
  /usr/share/bash-completion/completions/zmutool
  /usr/share/doc/zmu/copyright /usr/share/doc/zmu/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/zmu.png")
done
for file in "${expected[@]}"; do
  grep -qxF "$file" "$work/files" || fail "the package lacks $file"
done

echo "== maintainer scripts"
# A udevadm stand-in records its calls: installing and removing reload the rules and apply them
# to plugged devices; other steps (an aborted upgrade, a removal's upgrade half) leave udev alone.
dpkg-deb --control "$deb" "$work/control"
mkdir "$work/bin"
printf '#!/bin/sh\necho "$*" >>"%s"\n' "$work/udevadm-calls" >"$work/bin/udevadm"
chmod +x "$work/bin/udevadm"
udev_calls_of() {
  rm -f "$work/udevadm-calls"
  PATH="$work/bin:$PATH" "$work/control/$1" "$2" || fail "$1 $2 failed"
  cat "$work/udevadm-calls" 2>/dev/null || true
}
reload=$'control --reload-rules\ntrigger --subsystem-match=hidraw --action=change'
[[ "$(udev_calls_of postinst configure)" == "$reload" ]] || fail "postinst configure: no reload"
[[ "$(udev_calls_of postrm remove)" == "$reload" ]] || fail "postrm remove: no reload"
[[ "$(udev_calls_of postrm purge)" == "$reload" ]] || fail "postrm purge: no reload"
[[ -z "$(udev_calls_of postinst abort-upgrade)" ]] || fail "postinst abort-upgrade calls udevadm"
[[ -z "$(udev_calls_of postrm upgrade)" ]] || fail "postrm upgrade calls udevadm"
# Without udevadm (a minimal container) both still succeed.
PATH=/nonexistent /bin/sh "$work/control/postinst" configure || fail "postinst without udevadm"

echo "== programs from the unpacked package"
root="$work/root"
dpkg-deb --extract "$deb" "$root"
bin="$root/usr/bin"
for program in zmutool zmu zmu-demo; do
  printed=$("$bin/$program" --version)
  [[ "$(head -n 1 <<<"$printed")" == "$program $version" ]] ||
    fail "$program --version does not print '$program $version' first"
  grep -q '^License GPLv3+' <<<"$printed" || fail "$program --version names no licence"
done
for program in zmu zmu-demo; do
  "$bin/$program" --help | grep -q -- '--version' || fail "$program --help names no options"
  status=0
  QT_QPA_PLATFORM=offscreen "$bin/$program" --no-such-option 2>"$work/err" || status=$?
  [[ $status -eq 2 ]] || fail "$program --no-such-option exits $status, not 2"
  grep -q -- "--no-such-option" "$work/err" || fail "$program does not name a refused argument"
done
printf '%%\r\n N0   G77 X3100 Z-11000 \r\n^\r\n' >"$work/VAL12.TXT"
"$bin/zmutool" new "$work/c.zmu"
"$bin/zmutool" put "$work/c.zmu" 105 "$work/VAL12.TXT"
"$bin/zmutool" list "$work/c.zmu" >"$work/list" || fail "zmutool list failed"
grep -qxF $'105\tVAL12\tok' "$work/list" || fail "zmutool list does not show zone 105"
grep -qxF $'180\t\tempty' "$work/list" || fail "zmutool list does not show zone 180 empty"

echo "== desktop entries, metainfo, MIME type, man pages"
share="$root/usr/share"
desktop-file-validate "$share/applications/zmu.desktop" "$share/applications/zmu-demo.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$share/metainfo/local.zmu.zmu.metainfo.xml" ||
  fail "appstreamcli validate"
grep -qF "<release version=\"$version\"" "$share/metainfo/local.zmu.zmu.metainfo.xml" ||
  fail "the metainfo's release is not $version"
update-mime-database "$share/mime" >"$work/mime.log" 2>&1 || fail "$(cat "$work/mime.log")"
grep -qF application/x-zmu-image:\*.zmu "$share/mime/globs2" || fail "no *.zmu glob"
# A double-click on an image opens it in the window.
grep -qxF 'MimeType=application/x-zmu-image;' "$share/applications/zmu.desktop" ||
  fail "zmu.desktop does not open images"
grep -qxF 'Exec=zmu %f' "$share/applications/zmu.desktop" || fail "zmu.desktop passes no file"
for page in zmu zmu-demo zmutool; do
  # man --warnings writes roff's complaints to standard error.
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$share/man/man1/$page.1.gz" \
    2>"$work/man.err" >/dev/null || fail "man $page"
  [[ ! -s "$work/man.err" ]] || fail "man $page: $(cat "$work/man.err")"
done

echo "== bash completion"
# Where the package put it, it offers zmutool's commands (skipped without bash-completion).
completion="$share/bash-completion/completions/zmutool"
status=0
bash tests/zmutool/completion_test.sh "$completion" || status=$?
[[ $status -eq 0 || $status -eq 77 ]] || fail "the installed bash completion"

echo "Package $deb checked"
