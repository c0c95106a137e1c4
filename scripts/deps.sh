#!/usr/bin/env bash
# Installs the system packages Crumple builds, tests and runs with. Idempotent: when everything
# is present it prints nothing and exits 0.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config
  libbullet-dev
  libsdl2-dev libepoxy-dev libgl1-mesa-dri
  libstb-dev fonts-dejavu-core
  nlohmann-json3-dev
  libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xauth xvfb xdotool
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "deps: installing ${missing[*]}"
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
