#!/usr/bin/env bash
# Builds the corpus databases into build/resources: a builder runs when one of its products is
# missing, when the builder or the shared code and data it reads changed since it last ran, or for
# every builder with --force. Builders are the scripts/build_* programs; each answers --products
# with the files it makes and writes them with --out FOLDER (temporary file, then rename: a failure
# leaves nothing behind). The scripture and Strong's builders run first; the others may read what
# they made.
#
# After a run a builder leaves build/resources/.stamps/<builder>: the checksum of what it was built
# from, then its products, one a line. With nothing changed the check reads the stamps and starts
# no Python at all, so the run command stays fast.
set -euo pipefail
cd "$(dirname "$0")/.."
out="build/resources"
stamps="$out/.stamps"
mkdir -p "$out" "$stamps"
force=0; [ "${1:-}" = "--force" ] && force=1
PY=/usr/bin/python3

builders=()
for first in scripts/build_kjv_core scripts/build_strongs; do [ -f "$first" ] && builders+=("$first"); done
for b in scripts/build_*; do
  case "$b" in scripts/build_kjv_core|scripts/build_strongs) ;; *) [ -f "$b" ] && builders+=("$b") ;; esac
done

# What every builder reads besides itself: the shared reader code and the project's own data (the
# verse encoder and the evaluation record in data/'s folders included). All
# checksums in two processes: on a busy machine each process started costs tens of milliseconds.
shared_sum=$(find scripts/datalib -maxdepth 1 -name "*.py" -type f -print0 | sort -z | xargs -0 cat | cat - <(find data -type f -print0 | sort -z | xargs -0 cat) | sha1sum)
shared_sum=${shared_sum%% *}
declare -A builder_sum=()
while read -r sum file; do builder_sum["$file"]=$sum; done < <(sha1sum "${builders[@]}")

ms() { local t=${EPOCHREALTIME/./}; echo $(( t / 1000 )); }
start=$(ms)
# Later builders read the products of earlier ones (the research index reads the cross-references
# of the apparatus), so a builder's checksum takes in every builder before it.
chain=$shared_sum
for b in "${builders[@]}"; do
  stamp="$stamps/${b##*/}"
  chain="$chain-${builder_sum[$b]}"
  sum=$chain
  needed=$force
  lines=()
  [ -f "$stamp" ] && mapfile -t lines < "$stamp"
  if [ "$needed" -eq 0 ] && [ "${lines[0]:-}" != "$sum" ]; then needed=1; fi
  if [ "$needed" -eq 0 ]; then
    for product in "${lines[@]:1}"; do
      [ -n "$product" ] && [ ! -s "$out/$product" ] && needed=1
    done
  fi
  if [ "$needed" -eq 1 ]; then
    t0=$(ms)
    rm -f "$stamp"
    "$PY" "$b" --out "$out"
    { echo "$sum"; "$PY" "$b" --products; } > "$stamp.tmp" && mv "$stamp.tmp" "$stamp"
    echo "build-data: ${b##*/} done in $(( $(ms) - t0 )) ms"
  fi
done
echo "build-data: all databases present ($(( $(ms) - start )) ms)"
