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
  libgtest-dev libgmock-dev libbenchmark-dev valgrind
  clang libclang-rt-14-dev
  xauth xvfb xdotool
  locales
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
# A comma-decimal locale, so the tests read level numbers under one (they fall back to the C++ locale).
german_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  [[ -f /usr/share/i18n/locales/de_DE ]] || return 0
  echo "deps: generating the de_DE.UTF-8 locale"
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
}
if [[ ${#missing[@]} -eq 0 ]]; then
  german_locale
  exit 0
fi

echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
german_locale
