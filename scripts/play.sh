#!/usr/bin/env bash
# Installs what is missing, builds Crumple (Release) and starts it. Arguments go to crumple.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" release crumple
exec "$root/build/release/app/crumple" "$@"
