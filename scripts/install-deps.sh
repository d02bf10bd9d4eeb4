#!/usr/bin/env bash
# Installs every Debian package the project needs: the one list, used by the README commands and CI.
# Idempotent: packages already present are skipped, apt-get update runs at most once per call.
# --train adds what only scripts/train_verse_encoder needs (never the README commands or CI: the
# trained weights are committed).
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git ccache clang-14 libclang-rt-14-dev clang-format
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins libgl-dev libxkbcommon-dev
  libsqlite3-dev sqlite3 libgtest-dev libgmock-dev libbenchmark-dev libicu-dev
  # widget tests, screenshots, fonts
  xvfb xauth xdotool x11-utils openbox poppler-utils fonts-ebgaramond fonts-ebgaramond-extra
  fonts-dejavu-core fonts-sil-ezra
  # corpus data sources and the tools the data builders use
  sword-text-kjv sword-comm-mhcc sword-comm-scofield sword-comm-tdavid sword-dict-naves
  sword-dict-strongs-greek sword-dict-strongs-hebrew python3-sword dict-gcide gmt gmt-gshhg-high
  sword-text-web
  python3 python3-numpy python3-pil
  # the semantic engine's fixture script reads the Unicode Diacritic property from here
  unicode-data
)
# The trainer: gensim (skip-gram token vectors), torch (contrastive tuning), and a BLAS whose kernels
# are vectorised (Debian's reference BLAS is not).
if [ "${1:-}" = "--train" ]; then PACKAGES+=(python3-torch python3-gensim libopenblas0-pthread); fi
# npm (for the map data packages) comes from Debian only where the machine has no Node.js of its own.
if ! command -v npm >/dev/null 2>&1; then PACKAGES+=(nodejs npm); fi

# One query for the whole list: the run command pays for it on every launch.
declare -A present=()
while read -r name status; do
  [ "$status" = "ii" ] && present["$name"]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${present[$p]:-}" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
