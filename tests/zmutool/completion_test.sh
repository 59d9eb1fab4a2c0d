#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs zmutool's bash completion as bash does on a Tab and checks what it offers.
# Usage: completion_test.sh COMPLETION_FILE. Exits 77 (skipped) without the bash-completion package.
set -u
library=/usr/share/bash-completion/bash_completion
if [[ ! -r $library ]]; then
  echo "bash-completion is not installed"
  exit 77
fi
# shellcheck source=/dev/null
source "$library"
# shellcheck source=/dev/null
source "$1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch a.zmu B.ZMU notes.txt
mkdir out

# What the completion offers for the words given, the last one being completed; sorted, one line.
offered() {
  COMP_WORDS=(zmutool "$@")
  COMP_CWORD=$#
  COMP_LINE="zmutool $*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _zmutool zmutool "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' ' -
}

failed=0
expect() {
  local want=$1
  shift
  local got
  got=$(offered "$@")
  if [[ "$got" != "$want" ]]; then
    echo "zmutool $*<Tab>: offered '$got', expected '$want'"
    failed=1
  fi
}

expect "archive check device diff dump extract help list new put" ""
expect "put" p
expect "--archive --help --no-archive --quiet --version -V -h -q" -
expect "B.ZMU a.zmu out" list ""
expect "B.ZMU" list B
expect "170 171 172 173 174 175 176 177 178 179" extract a.zmu 17
expect "180" put -q a.zmu 18
expect "B.ZMU a.zmu notes.txt out" put a.zmu 105 ""
expect "B.ZMU a.zmu notes.txt out" extract a.zmu 105 -o ""
expect "" put a.zmu 105 notes.txt --name ""
expect "--force" new --f
expect "--all-frames --help --output --quiet --version -V -h -o -q" extract a.zmu -
expect "out" dump a.zmu ""
expect "notes.txt" check n
expect "read restore" device re
expect "--yes" device format --y
expect "save selftest status" device s
expect "--link-log" device selftest --l
expect "--write-test" device selftest --w
expect "105" device selftest --write-test 105
expect "B.ZMU a.zmu notes.txt out" device read 101 --link-log ""
expect "--archive" --a
expect "out" --archive ""
expect "diff" --archive out archive d
expect "export" archive e
expect "--help --name --quiet --since --version --zone" archive log --
expect "105" archive log --zone 105
expect "B.ZMU a.zmu notes.txt out" archive import a.zmu ""
expect "--all-frames" archive show ID --a
expect "B.ZMU a.zmu notes.txt out" archive export ID -o ""
exit $failed
