#!/usr/bin/env bash
# Configures and builds the project into build/ (Ninja). Extra arguments go to cmake's configure step.
# A configured build is not configured again: Ninja re-runs CMake by itself when a CMakeLists.txt
# changed, so a launch with nothing changed costs only Ninja's check.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ] || [ ! -f build/build.ninja ] || [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja "$@" >/dev/null
fi
cmake --build build
