#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the project's C++ sources follow .clang-format: names every file that does not and
# exits 1 if there is any. The files are those git knows or would add; build folders (any folder
# holding a CMakeCache.txt) are left out, since they hold generated code.
# Fix a file with `clang-format -i FILE`. Usage: scripts/check-format.sh
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

files=()
while IFS= read -r -d '' file; do
  [[ -f "$file" ]] || continue  # deleted but not yet committed
  top=${file%%/*}
  [[ "$top" != "$file" && -f "$top/CMakeCache.txt" ]] && continue
  files+=("$file")
done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')

if [[ ${#files[@]} -eq 0 ]]; then
  echo "check-format: no C++ sources found" >&2
  exit 1
fi

report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1) && exit 0
failing=$(grep -oE '^[^: ]+\.(cpp|h):[0-9]+:[0-9]+: error' <<<"$report" | cut -d: -f1 | sort -u || true)
if [[ -z "$failing" ]]; then
  echo "$report" >&2  # clang-format failed for another reason: show what it said
else
  echo "These files do not follow .clang-format (clang-format -i FILE fixes one):" >&2
  sed 's/^/  /' <<<"$failing" >&2
fi
exit 1
