#!/usr/bin/env bash
# Builds every corpus database that is missing from build/resources (or all with --force).
# Builders are the scripts/build_* programs; each answers --products with the files it makes and
# writes them with --out FOLDER (temporary file, then rename: a failure leaves nothing behind).
# The scripture and Strong's builders run first; the others may read what they made.
set -euo pipefail
cd "$(dirname "$0")/.."
out="build/resources"
mkdir -p "$out"
force=0; [ "${1:-}" = "--force" ] && force=1
PY=/usr/bin/python3

builders=()
for first in scripts/build_kjv_core scripts/build_strongs; do [ -f "$first" ] && builders+=("$first"); done
for b in scripts/build_*; do
  case "$b" in scripts/build_kjv_core|scripts/build_strongs) ;; *) [ -f "$b" ] && builders+=("$b") ;; esac
done

start=$(date +%s%N)
for b in "${builders[@]}"; do
  needed=$force
  while read -r product; do
    [ -n "$product" ] && [ ! -s "$out/$product" ] && needed=1
  done < <("$PY" "$b" --products)
  if [ "$needed" -eq 1 ]; then
    t0=$(date +%s%N)
    "$PY" "$b" --out "$out"
    echo "build-data: $(basename "$b") done in $(( ($(date +%s%N) - t0) / 1000000 )) ms"
  fi
done
echo "build-data: all databases present ($(( ($(date +%s%N) - start) / 1000000 )) ms)"
