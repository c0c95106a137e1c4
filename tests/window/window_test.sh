#!/usr/bin/env bash
# window_test.sh CRUMPLE CASE: plays the real executable in a real X window (Xvfb), with key presses and
# mouse clicks sent through the XTest extension (xdotool), exactly the path a player's input takes:
# X server -> SDL's event queue -> the window's event stream -> the SDL input source -> the car.
# The car's speed is read back from --telemetry. Exit 77 (CTest: skipped) with the reason when no X
# server can start here; never a silent pass.
#
# Cases:
#   keys    Up held 3 s in free drive gives more than 20 km/h
#   mobile  --mobile, the mouse held on GAS for 3 s gives more than 20 km/h
#   pause   Escape opens the pause panel, Escape resumes, and Quit on the panel ends the game (exit 0)
#   typing  in the level editor, "+ pair", a key and a value typed as text (a space among them, which
#           must not place an object), Ctrl+S: the level file holds the pair
set -u
crumple=${1:?usage: window_test.sh CRUMPLE CASE}
case_name=${2:?usage: window_test.sh CRUMPLE CASE}
width=640 height=360

skip() {
  echo "SKIPPED: $*"
  exit 77
}
fail() {
  echo "FAILED: $*"
  [[ -f "$work/game.log" ]] && { echo "--- game log"; tail -n 30 "$work/game.log"; }
  exit 1
}

command -v Xvfb >/dev/null || skip "Xvfb is not installed (scripts/deps.sh installs it)"
command -v xdotool >/dev/null || skip "xdotool is not installed (scripts/deps.sh installs it)"

work=$(mktemp -d)
game_pid="" xvfb_pid=""
cleanup() {
  [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# -displayfd picks a free display number, so parallel tests never collide.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[[ -s "$work/display" ]] || skip "Xvfb did not start: $(tail -n 1 "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"
# The game must not find a real sound card or a user's saved data or cache here.
export SDL_AUDIODRIVER=dummy
export XDG_CACHE_HOME="$work/cache"

start_game() {
  "$crumple" --scene free-drive --window "${width}x${height}" --data-dir "$work/data" \
    --telemetry "$work/telemetry.jsonl" --telemetry-every 5 "$@" >"$work/game.log" 2>&1 &
  game_pid=$!
  window=""
  for _ in $(seq 300); do
    window=$(xdotool search --name '^Crumple' 2>/dev/null | head -n 1)
    [[ -n "$window" ]] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window opened"
    sleep 0.1
  done
  [[ -n "$window" ]] || fail "no window titled Crumple within 30 s"
  # Wait for the first telemetry rows: the scene is loaded and the car is on the ground.
  for _ in $(seq 300); do
    [[ -f "$work/telemetry.jsonl" && $(wc -l <"$work/telemetry.jsonl") -ge 10 ]] && break
    sleep 0.1
  done
  xdotool mousemove --window "$window" 1 1 >/dev/null 2>&1
}
window=""

last_time() {
  tail -n 1 "$work/telemetry.jsonl" | sed -n 's/^{"t":\([-0-9.]*\).*/\1/p'
}

# hold_for SECONDS: waits while the game plays SECONDS of game time (a loaded machine renders
# slowly, and the game's clock, clamped per frame, then runs slower than the wall clock).
hold_for() {
  local start now
  start=$(last_time)
  for _ in $(seq 300); do
    sleep 0.1
    now=$(last_time)
    awk -v a="$start" -v b="$now" -v d="$1" 'BEGIN { exit !(b - a >= d) }' && return 0
  done
  fail "the game did not play $1 s within 30 s"
}

speed_kmh() {
  tail -n 1 "$work/telemetry.jsonl" | sed -n 's/.*"speedInHour":\([-0-9.]*\).*/\1/p'
}

expect_faster_than() {
  local limit=$1 what=$2 speed
  speed=$(speed_kmh)
  [[ -n "$speed" ]] || fail "$what: no telemetry row"
  awk -v s="$speed" -v l="$limit" 'BEGIN { exit !(s > l) }' || fail "$what: $speed km/h, expected more than $limit"
  echo "$what: $speed km/h"
}

# wait_log PATTERN COUNT WHAT [TENTHS]: until the game has logged PATTERN COUNT times (5 s by default).
wait_log() {
  local pattern=$1 count=$2 what=$3
  for _ in $(seq "${4:-50}"); do
    [[ $(grep -c "$pattern" "$work/game.log") -ge $count ]] && return 0
    sleep 0.1
  done
  fail "$what: no log line matching '$pattern'"
}

case "$case_name" in
  keys)
    start_game
    xdotool keydown Up
    hold_for 3
    xdotool keyup Up
    sleep 0.3
    expect_faster_than 20 "Up held 3 s"
    ;;
  mobile)
    start_game --mobile
    # The GAS pedal: anchored bottom-right of the 1920 x 1080 reference layout, centre (1775, 205) up
    # from the bottom-left corner (content/hud/mobile_controls.cpp).
    xdotool mousemove --window "$window" $((width * 1775 / 1920)) $((height - height * 205 / 1080)) mousedown 1
    hold_for 3
    xdotool mouseup 1
    sleep 0.3
    expect_faster_than 20 "GAS held 3 s with --mobile"
    ;;
  pause)
    start_game
    xdotool key Escape
    wait_log "pause: opened" 1 "Escape"
    xdotool key Escape
    wait_log "pause: resumed" 1 "Escape again"
    xdotool key Escape
    wait_log "pause: opened" 2 "Escape a second time"
    # Quit is the last entry: Up from the first entry wraps round to it.
    xdotool key Up
    sleep 0.2
    xdotool key Return
    for _ in $(seq 100); do
      kill -0 "$game_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$game_pid" 2>/dev/null && fail "Quit on the pause panel: the game still runs after 10 s"
    wait "$game_pid"
    code=$?
    game_pid=""
    [[ $code -eq 0 ]] || fail "Quit on the pause panel: exit code $code"
    grep -q "pause: quit" "$work/game.log" || fail "Quit on the pause panel: the game ended some other way"
    echo "pause panel: opened, resumed, quit"
    ;;
  typing)
    mkdir -p "$work/levels"
    cp "$(dirname "$0")/../../content/resources/LevelForge/"*.json "$work/levels/"
    "$crumple" --scene level-editor --edit-level 1 --levels-dir "$work/levels" --window "${width}x${height}" \
      --data-dir "$work/data" >"$work/game.log" 2>&1 &
    game_pid=$!
    wait_log "level editor: level 1, 35 objects" 1 "the editor on level 1" 300
    window=$(xdotool search --name '^Crumple' 2>/dev/null | head -n 1)
    [[ -n "$window" ]] || fail "no window titled Crumple"
    # Panel places on the 1920 x 1080 reference (content/ui/level_editor_ui.h), from the bottom-left:
    # "+ pair" at (1570, 390), the value field of the fourth row at (1667, 674).
    # SDL turns keys into text when it reads them from X, and it is told to only on the frame after
    # the focus: a click is given time to land before the typing starts (frames of a software
    # renderer on a busy machine can take a second).
    click() {
      xdotool mousemove --window "$window" $((width * $1 / 1920)) $((height - height * $2 / 1080)) click 1
      sleep 2.5
    }
    sleep 1  # the first frames of a fresh window are slow
    click 1570 390
    xdotool type --delay 40 "speed bonus"
    xdotool key Return
    sleep 0.3
    click 1667 674
    xdotool type --delay 40 "1.5"
    xdotool key Return
    sleep 0.3
    # Held as a player holds it: a chord pressed and let go inside one frame reads as no Ctrl.
    xdotool keydown ctrl
    sleep 0.2
    xdotool key s
    sleep 0.2
    xdotool keyup ctrl
    wait_log "level editor: saved level 1" 1 "Ctrl+S"
    level=$("$crumple" --levels read 1 --levels-dir "$work/levels") || fail "level 1 does not read back"
    grep -q '{"id":"speed bonus","val":"1.5"}' <<<"$level" || fail "the typed pair is not in the saved level"
    # Level 1 has no nested objects: every "n" is one object of it.
    objects=$(grep -o '"n":' <<<"$level" | wc -l)
    [[ $objects -eq 35 ]] || fail "level 1 holds $objects objects, not 35: the space typed into the key placed one?"
    echo "typed pair saved: speed bonus = 1.5"
    ;;
  *)
    echo "window_test.sh: unknown case '$case_name'"
    exit 2
    ;;
esac
