#!/usr/bin/env bash
# fuzz.sh SECONDS: fuzzes every content reader (cars, drives, input timelines, axis tables, level
# records, level files through the store and the loader) for
# SECONDS under AddressSanitizer and UBSan, with clang's libFuzzer. Seeds come from the shipped
# files; findings land in build/fuzz/findings. Non-zero exit on a crash, leak or sanitizer report.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: fuzz.sh SECONDS}
"$root/scripts/deps.sh"
dir="$root/build/fuzz"
generator=()
command -v ninja >/dev/null && [[ ! -f "$dir/CMakeCache.txt" ]] && generator=(-G Ninja)
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCRUMPLE_FUZZ=ON -DCRUMPLE_TESTS=OFF -DCRUMPLE_BENCH=OFF >/dev/null
jobs=$(nproc 2>/dev/null || echo 2)
cmake --build "$dir" -j "$jobs" --target content_fuzz

# The seed corpus: each shipped file behind the byte of its reader (see fuzz/content_fuzz.cpp).
seeds="$dir/seeds"
rm -rf "$seeds"
mkdir -p "$seeds" "$dir/corpus" "$dir/findings"
seed() {
  local byte=$1
  shift
  for f in "$@"; do
    { printf "\\x$byte"; cat "$f"; } >"$seeds/$byte-$(basename "$f")"
  done
}
seed 00 "$root"/content/cars/*.json
seed 01 "$root"/content/drives/*.json
seed 02 "$root"/content/inputs/*.json
seed 03 "$root"/content/input/*.json
seed 04 "$root"/tests/app/levels/*.json
seed 05 "$root"/content/resources/LevelForge/*.json "$root"/tests/game/levels/broken/*.json

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$dir/fuzz/content_fuzz" "$dir/corpus" "$seeds" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix="$dir/findings/" -print_final_stats=1 2>"$dir/fuzz.log" || {
  tail -n 60 "$dir/fuzz.log" >&2
  echo "fuzz: a reader failed; the input is in $dir/findings" >&2
  exit 1
}
runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/fuzz.log" | grep -o '[0-9]*$' || echo "?")
echo "fuzz: $runs inputs in $seconds s, no crash"
