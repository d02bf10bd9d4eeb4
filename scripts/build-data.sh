#!/usr/bin/env bash
# Builds every corpus database that is missing from build/resources (or all with --force).
# Each builder writes a temporary file and renames it into place, so a failure leaves nothing behind.
set -euo pipefail
cd "$(dirname "$0")/.."
out="build/resources"
mkdir -p "$out"
force=0; [ "${1:-}" = "--force" ] && force=1
PY=/usr/bin/python3

# builder script : the file it produces
BUILDERS=(
  "build_kjv_core:kjv_core.sqlite"
)

start=$(date +%s.%N)
for entry in "${BUILDERS[@]}"; do
  script="scripts/${entry%%:*}"; product="$out/${entry##*:}"
  [ -f "$script" ] || continue
  if [ $force -eq 1 ] || [ ! -s "$product" ]; then
    echo "build-data: ${entry%%:*} -> $product"
    "$PY" "$script" --out "$out"
  fi
done
printf 'build-data: done in %.1f s\n' "$(echo "$(date +%s.%N) - $start" | bc 2>/dev/null || echo 0)"
