#!/usr/bin/env bash
# The README's run command: installs dependencies, builds, builds any missing corpus database and
# starts the application on the bundled data. Arguments are passed to the application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bash scripts/build-data.sh
exec ./build/tovramere-study "$@"
