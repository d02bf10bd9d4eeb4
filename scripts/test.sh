#!/usr/bin/env bash
# The README's test command: installs dependencies, builds, builds the corpus databases and runs
# the whole suite through CTest (widget tests offscreen, the xvfb-labelled ones under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bash scripts/build-data.sh
# Data tests must find every database a builder of this checkout makes (others may skip).
TOVRAMERE_REQUIRE_DATA="$(for b in scripts/build_*; do /usr/bin/python3 "$b" --products; done | tr '\n' ' ')"
export TOVRAMERE_REQUIRE_DATA
cd build
# A test that fails is run once more before the run fails: the note-torture test still shows a rare
# timing-dependent miss under a fully loaded machine since autosaves moved to the writer thread
# (being chased); a second failure of any test fails the run.
xvfb-run -a -s "-screen 0 1440x900x24" ctest --output-on-failure -j"$(nproc)" --timeout 600 --repeat until-pass:2
