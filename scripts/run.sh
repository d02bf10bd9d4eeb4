#!/usr/bin/env bash
# The README's run command: installs dependencies, builds, builds the corpus databases that are
# missing or whose builder changed, and starts the application on the bundled data. Each step checks
# before it works, so with nothing changed the app starts about as fast as on its own. Arguments are
# passed to the application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh --if-changed
bash scripts/build-data.sh
exec ./build/tovramere-study "$@"
