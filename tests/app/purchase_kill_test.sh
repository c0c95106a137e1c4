#!/usr/bin/env bash
# purchase_kill_test.sh CRUMPLE: the real game, killed with SIGKILL right after it bought a car with
# coins and a coin pack from the store, has lost neither the car, nor the coins paid for it, nor the
# coins bought. The clicks are content/inputs/garage_purchase.json in the garage-shop scene; the
# store approves every purchase. Skipped (77) without python3's sqlite3 to read the saved data.
set -u
crumple=$1
python3 -c "import sqlite3" 2>/dev/null || { echo "no python3 sqlite3 to read the store; skipped"; exit 77; }
work=$(mktemp -d)
trap 'kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
log="$work/log"
mkfifo "$log.fifo"
"$crumple" --headless --scene garage-shop --store approve --input content/inputs/garage_purchase.json \
  --frames 1000000 --data-dir "$work/data" >"$log.fifo" 2>&1 &
pid=$!
# The moment the store's purchase is granted, the game dies without any chance to save.
killed=0
while IFS= read -r line; do
  echo "$line" >>"$log"
  if [[ $line == *"money10k Buying"* ]]; then
    kill -9 "$pid"
    killed=1
    break
  fi
done <"$log.fifo"
wait "$pid" 2>/dev/null
if [[ $killed -ne 1 ]]; then
  echo "FAILED: the purchase never completed; the game said:"
  tail -n 20 "$log"
  exit 1
fi

read_store() {
  python3 - "$work/data/player.db" <<'PY'
import sqlite3, sys
kv = dict(sqlite3.connect(sys.argv[1]).execute("select key, value from kv"))
print(kv.get("CarID1"), kv.get("Coins"))
PY
}
state=$(read_store)
# 7000 starting coins, 2500 for car 1, 10000 bought.
if [[ $state != "3 14500" ]]; then
  echo "FAILED: after the kill the store holds CarID1 and Coins = $state, expected 3 14500"
  exit 1
fi
# A new run starts from the same data and keeps it.
"$crumple" --headless --scene garage-shop --frames 30 --quiet --data-dir "$work/data" || exit 1
state=$(read_store)
[[ $state == "3 14500" ]] || { echo "FAILED: the next run changed the purchase to $state"; exit 1; }
echo "purchase kill: car and coins kept"
