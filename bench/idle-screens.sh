#!/usr/bin/env bash
# Cost of screens at rest, as the player's desktop window gets it: runs glyphtrail in a 1080 x 1920
# window on a virtual display (xvfb-run) for a returning player, drives it by a script to each screen
# (the category board, and a puzzle with its countdown ticking), then reads the process's CPU time from
# /proc/<pid>/stat over a quiet window and prints the share of one core.
# Usage: bench/idle-screens.sh [GLYPHTRAIL] [SECONDS]   (default: the bench build's program, 10 s)
# Exits 1 when a screen uses 1% of a core or more.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-${GT_BENCH_DIR:-$root/build/bench}/apps/desktop/glyphtrail}
seconds=${2:-10}
[ -x "$program" ] || { echo "idle-screens: no program at $program" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "idle-screens: xvfb-run is not installed" >&2; exit 2; }

work=$(mktemp -d /tmp/glyphtrail-idle-screens-XXXXXX)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "${runner:-}" ] && wait "$runner" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# name, seconds to settle, script lines (design points at 1080 x 1920: 800 x 1422)
screens=(
  "board|7|wait 600"
  "countdown|20|wait 4.5
tap 106 1160
wait 2.5
tap 80 1020
wait 600"
)
status=0
for entry in "${screens[@]}"; do
  name=${entry%%|*}
  rest=${entry#*|}
  settle=${rest%%|*}
  script=${rest#*|}
  rm -rf "$work/data" "$work/pid"
  mkdir -p "$work/data"
  printf '{"tut1_shown": true, "tut2_shown": true, "newPlayerEventTracked": true, "video_ad": false}\n' \
    >"$work/data/settings.json"
  printf '%s\n' "$script" >"$work/script.txt"
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1200x2000x24" \
    sh -c 'echo $$ >"$1/pid"; exec "$2" --data-dir "$1/data" --window 1080x1920 --seed 7 --clock 1767225600 --script "$1/script.txt"' \
    sh "$work" "$program" >"$work/log" 2>&1 &
  runner=$!
  for _ in $(seq 50); do [ -s "$work/pid" ] && break; sleep 0.1; done
  pid=$(cat "$work/pid")
  sleep "$settle"
  [ -d "/proc/$pid" ] || { echo "idle-screens: glyphtrail exited early:" >&2; cat "$work/log" >&2; exit 2; }
  ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
  hz=$(getconf CLK_TCK)
  before=$(ticks)
  start=$(date +%s.%N)
  sleep "$seconds"
  after=$(ticks)
  end=$(date +%s.%N)
  share=$(awk -v a="$after" -v b="$before" -v hz="$hz" -v s="$start" -v e="$end" \
    'BEGIN { printf "%.2f", (a - b) / hz / (e - s) * 100 }')
  echo "idle CPU of glyphtrail at 1080x1920, $name at rest: ${share}% of one core over ${seconds} s"
  awk -v s="$share" 'BEGIN { exit (s < 1.0) ? 0 : 1 }' || status=1
  kill "$pid" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
  pid=""
done
exit $status
