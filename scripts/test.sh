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
# The tests of real windows under Xvfb (window placement, screenshots) and the tests that measure
# real time run after the rest, on a machine no longer full of other tests. The windows share one
# display, its keyboard focus and active window, so they hold one lock and run one at a time
# (beside at most one timing test, which hold a lock of their own).
status=0
xvfb-run -a -s "-screen 0 1440x900x24" ctest --output-on-failure -j"$(nproc)" --timeout 600 -LE 'xvfb|timing' || status=$?
xvfb-run -a -s "-screen 0 1440x900x24" ctest --output-on-failure -j2 --timeout 600 -L 'xvfb|timing' || status=$?
exit "$status"
