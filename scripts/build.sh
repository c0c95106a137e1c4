#!/usr/bin/env bash
# build.sh CONFIG [TARGET...]: configures and builds one configuration in build/CONFIG.
# CONFIG is release (play and test) or asan (Debug with AddressSanitizer and UBSan).
# One directory per configuration keeps rebuilds incremental.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-release}
shift || true
case "$config" in
  release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  asan) flags=(-DCMAKE_BUILD_TYPE=Debug -DCRUMPLE_SANITIZE=ON -DCRUMPLE_BENCH=OFF) ;;
  *) echo "build.sh: unknown configuration '$config' (release or asan)" >&2; exit 2 ;;
esac
dir="$root/build/$config"
generator=()
command -v ninja >/dev/null && [[ ! -f "$dir/CMakeCache.txt" ]] && generator=(-G Ninja)
cmake -S "$root" -B "$dir" "${generator[@]}" "${flags[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
jobs=$(nproc 2>/dev/null || echo 2)
cmake --build "$dir" -j "$jobs" "${targets[@]}"
