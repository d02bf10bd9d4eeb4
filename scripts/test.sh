#!/usr/bin/env bash
# The README's test command: installs dependencies, builds, builds the corpus databases and runs
# the whole suite through CTest (widget tests offscreen, the xvfb-labelled ones under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bash scripts/build-data.sh
export TOVRAMERE_REQUIRE_DATA=1
cd build
xvfb-run -a -s "-screen 0 1440x900x24" ctest --output-on-failure -j"$(nproc)" --timeout 600
