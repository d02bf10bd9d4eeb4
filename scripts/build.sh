#!/usr/bin/env bash
# Configures and builds the project into build/ (Ninja). Extra arguments go to cmake's configure step.
# A configured build is not configured again: Ninja re-runs CMake by itself when a CMakeLists.txt
# changed. With --if-changed (the run command) even Ninja is skipped while no source, tool, test,
# benchmark, resource or CMake file is newer than the last successful build.
set -euo pipefail
cd "$(dirname "$0")/.."
stamp=build/.built
if [ "${1:-}" = "--if-changed" ]; then
  shift
  if [ $# -eq 0 ] && [ -f "$stamp" ] && [ -f build/build.ninja ] &&
     [ -z "$(find src tools tests bench resources cmake CMakeLists.txt -newer "$stamp" -print -quit)" ]; then
    exit 0
  fi
fi
if [ $# -gt 0 ] || [ ! -f build/build.ninja ] || [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja "$@" >/dev/null
fi
cmake --build build
touch "$stamp"
