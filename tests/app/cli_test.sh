#!/usr/bin/env bash
# cli_test.sh CRUMPLE: what the command line says when a name or a file is wrong, from a folder that
# is not the checkout (the README's commands must work from anywhere).
set -u
crumple=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

# expect CODE PATTERN ARGS...: the run exits with CODE and its output matches PATTERN.
expect() {
  local code=$1 pattern=$2
  shift 2
  local out status
  out=$("$crumple" --headless --data-dir "$work/data" "$@" 2>&1)
  status=$?
  if [[ $status -ne $code ]] || ! grep -qE "$pattern" <<<"$out"; then
    echo "FAILED: crumple $* exited $status (expected $code), output:"
    echo "$out" | tail -n 5
    failures=$((failures + 1))
  fi
}

expect 2 "no car named 'nosuch'; the cars are: .*Hatch" --car nosuch
expect 2 "no scene 'nosuch'; the scenes are: .*free-drive" --scene nosuch
expect 1 "cannot play the drive file nosuch.json" --drive nosuch.json
expect 1 "cannot play the input file nosuch.json" --input nosuch.json
expect 1 "cannot play the drive file" --drive /dev/zero
# A path relative to the checkout, from elsewhere: found, driven, recorded.
expect 0 "ran [0-9]+ frames of scene proving-ground" --scene proving-ground --drive content/drives/abs_stop.json \
  --telemetry "$work/t.jsonl" --frames 30
[[ -s "$work/t.jsonl" ]] || { echo "FAILED: no telemetry from the relative drive path"; failures=$((failures + 1)); }
expect 0 "ran [0-9]+ frames of scene free-drive" --scene free-drive --car Coupe --frames 5
help=$("$crumple" --help)
grep -qE "^scenes: .*proving-ground" <<<"$help" && grep -qE "^cars: .*Hatch" <<<"$help" ||
  { echo "FAILED: --help does not list the scenes and cars"; failures=$((failures + 1)); }

# The career from the command line: level 1 won by the shipped input; a second run goes on to level
# 2 (the saved "CurrentLevel") and stops before its end. Over both, the won level's end event and the
# one-time milestone are in the event files once.
expect 0 "ran 1000 frames of scene career" --level 0 --input content/inputs/career_level1.json --frames 1000
expect 0 "LevelControllerScript: level 1 of" --scene career --frames 300
for check in '"level_start"|analytics|2' '"level_end".*"success":"True"|analytics|1' 'af_level_1_achieved|attribution|1'; do
  IFS='|' read -r pattern file count <<<"$check"
  found=$(grep -c "$pattern" "$work/data/$file.jsonl")
  [[ $found -eq $count ]] || { echo "FAILED: $pattern $found times in $file.jsonl, expected $count"; failures=$((failures + 1)); }
done

[[ $failures -eq 0 ]] && echo "command line: all cases passed"
exit $((failures > 0))
