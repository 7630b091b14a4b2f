#!/usr/bin/env bash
# Idle cost of the desktop program: runs glyphtrail in a window on a virtual display (xvfb-run), lets the
# splash hand over to the category board (a returning player: no tutorial, nothing moving), then reads
# the process's CPU time from /proc/<pid>/stat over a quiet window and prints the share of one core.
# Usage: scripts/idle-cpu.sh [GLYPHTRAIL] [SECONDS]   (default: the bench build's program, 10 s)
# Exits 1 when the program uses 1% of a core or more.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-${GT_BENCH_DIR:-$root/build/bench}/apps/desktop/glyphtrail}
seconds=${2:-10}
settle=6
[ -x "$program" ] || { echo "idle-cpu: no program at $program (run scripts/bench.sh first)" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "idle-cpu: xvfb-run is not installed" >&2; exit 2; }

work=$(mktemp -d /tmp/glyphtrail-idle-XXXXXX)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "${runner:-}" ] && wait "$runner" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/data"
# A returning player: tutorials seen, so the board is still once the splash has gone.
printf '{"tut1_shown": true, "tut2_shown": true, "newPlayerEventTracked": true}\n' >"$work/data/settings.json"

SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" \
  sh -c 'echo $$ >"$1/pid"; exec "$2" --data-dir "$1/data"' sh "$work" "$program" >"$work/log" 2>&1 &
runner=$!
for _ in $(seq 50); do [ -s "$work/pid" ] && break; sleep 0.1; done
pid=$(cat "$work/pid")

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
sleep "$settle"
[ -d "/proc/$pid" ] || { echo "idle-cpu: glyphtrail exited early:" >&2; cat "$work/log" >&2; exit 2; }
before=$(ticks)
start=$(date +%s.%N)
sleep "$seconds"
after=$(ticks)
end=$(date +%s.%N)
share=$(awk -v a="$after" -v b="$before" -v hz="$hz" -v s="$start" -v e="$end" \
  'BEGIN { printf "%.2f", (a - b) / hz / (e - s) * 100 }')
echo "idle CPU of glyphtrail on a still category board: ${share}% of one core over ${seconds} s"
awk -v s="$share" 'BEGIN { exit (s < 1.0) ? 0 : 1 }'
