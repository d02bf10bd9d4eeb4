#!/usr/bin/env bash
# Every C++ file of the checkout as .clang-format lays it out: lists the files that differ and fails.
# The fixtures under tests/fixtures are inputs whose lines the tests name, not code: they are left as written.
# Run from anywhere; in a checkout without git (an unpacked archive) the files are found by name.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h' ':!tests/fixtures')
else
  mapfile -t files < <(find src tests bench tools -path tests/fixtures -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi
off=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || off+=("$f")
done
if [ ${#off[@]} -gt 0 ]; then
  printf '%s\n' "${off[@]}"
  echo "${#off[@]} file(s) differ from .clang-format: run clang-format -i on them." >&2
  exit 1
fi
echo "${#files[@]} files as .clang-format lays them out."
