#!/usr/bin/env bash
# The README's test command: installs dependencies, builds, builds the corpus databases and runs
# the whole suite through CTest (widget tests offscreen, the xvfb-labelled ones under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# In CI a warning fails the build; elsewhere it is shown.
werror=OFF
[ -n "${CI:-}" ] && werror=ON
bash scripts/build.sh -DTOVRAMERE_WERROR="$werror"
bash scripts/build-data.sh
# Data tests must find every database a builder of this checkout makes (others may skip).
TOVRAMERE_REQUIRE_DATA="$(for b in scripts/build_*; do /usr/bin/python3 "$b" --products; done | tr '\n' ' ')"
export TOVRAMERE_REQUIRE_DATA
cd build
# The tests of real windows under Xvfb (window placement, screenshots, timings seen by a window
# manager-less X server) run after the rest, a few at a time: beside a full machine of other tests
# their waits for the X server were what ran late.
status=0
xvfb-run -a -s "-screen 0 1440x900x24" ctest --output-on-failure -j"$(nproc)" --timeout 600 -LE xvfb || status=$?
xvfb-run -a -s "-screen 0 1440x900x24" ctest --output-on-failure -j3 --timeout 600 -L xvfb || status=$?
exit "$status"
