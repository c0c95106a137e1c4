#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
# Exits non-zero on any failure. CRUMPLE_BUILD=asan selects the sanitizer build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${CRUMPLE_BUILD:-release}
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$config"
if [[ "$config" == asan ]]; then
  # The GL driver's own allocations that outlive its context are not ours to fix: only those are
  # ignored, by library. Everything else leaking fails the run.
  export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir "$root/build/$config" --output-on-failure -j "$jobs" "$@"
