#!/usr/bin/env bash
# Builds the benchmarks (the "bench" preset: Release, bench/ on, tests off), runs every program in
# bench/ with its results as JSON in <build>/results/<name>.json, measures the desktop program's idle
# CPU (scripts/idle-cpu.sh, when xvfb-run is there) and prints a short table.
#
# Usage: scripts/bench.sh              everything
#        scripts/bench.sh --web        the browser build's loading figures only (bench/web/load.mjs:
#                                      builds build/web first; the npm packages of tests/web)
#        scripts/bench.sh --callgrind  the frame benchmarks for a fixed number of frames under
#                                      valgrind's callgrind: instructions per frame (only the timed
#                                      frames are instrumented)
# Environment: GT_BENCH_DIR (build directory, default build/bench through the preset),
#              GT_BENCH_JOBS (parallel compile jobs, default the number of cores),
#              GT_BENCH_FRAMES (frames per benchmark in --callgrind mode, default 600).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mode=run
case "${1:-}" in
  "") ;;
  --callgrind) mode=callgrind ;;
  --web) mode=web ;;
  -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "bench.sh: unknown option $1 (try --help)" >&2; exit 2 ;;
esac

if [ "$mode" = web ]; then
  "$root/scripts/web.sh" --build-only
  [ -d "$root/tests/web/node_modules/puppeteer-core" ] || (cd "$root/tests/web" && npm ci --no-audit --no-fund)
  exec node "$root/bench/web/load.mjs" --site "$root/build/web/site" --out "$root/build/web/bench/load.json"
fi

build=${GT_BENCH_DIR:-$root/build/bench}
jobs=${GT_BENCH_JOBS:-$(nproc)}
if [ -z "${GT_BENCH_DIR:-}" ]; then
  cmake --preset bench >/dev/null
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGT_BUILD_BENCH=ON -DGT_BUILD_TESTS=OFF >/dev/null
fi
echo "== build ($build)"
cmake --build "$build" --target benchmarks -j "$jobs"

results=$build/results
mkdir -p "$results"
export SDL_AUDIODRIVER=dummy
programs=$(find "$build/bench" -maxdepth 1 -type f -executable -name '*Bench' | sort)

# One row per benchmark: its time and its own counters (frame times in microseconds and so on).
print_table() {
  jq -r '
    .benchmarks[] | select(.run_type == "iteration") |
    ([.name | sub("/iterations:[0-9]+"; "") | sub("/manual_time"; "")] +
     [((.real_time * 1000 | round) / 1000 | tostring) + " " + .time_unit] +
     [to_entries[] | select(.value | type == "number") |
      select(.key | IN("family_index","per_family_instance_index","repetitions","repetition_index",
                       "threads","iterations","real_time","cpu_time") | not) |
      "\(.key)=\(if .value >= 100 then (.value | round) else ((.value * 100 | round) / 100) end)"] +
     [.label // empty]) | join("  ")' "$@"
}

if [ "$mode" = callgrind ]; then
  command -v valgrind >/dev/null || { echo "bench.sh: valgrind is not installed" >&2; exit 2; }
  frames=${GT_BENCH_FRAMES:-600}
  out=$results/callgrind
  mkdir -p "$out"
  echo "== instructions per frame under callgrind ($frames frames each; only the timed frames counted)"
  printf '%-28s %14s %12s\n' benchmark instructions per_frame
  for program in $(echo "$programs" | grep '/Frame'); do
    for name in $("$program" --benchmark_list_tests | sed 's|/.*||' | sort -u); do
      file=$out/$name.callgrind
      GT_BENCH_FRAMES=$frames valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$file" \
        "$program" --benchmark_filter="^$name/" >/dev/null 2>"$out/$name.log"
      total=$(awk '/^(summary|totals):/ {print $2; exit}' "$file")
      awk -v n="$name" -v t="$total" -v f="$frames" 'BEGIN { printf "%-28s %14d %12d\n", n, t, t / f }'
    done
  done
  exit 0
fi

echo "== run"
for program in $programs; do
  name=$(basename "$program")
  echo "-- $name"
  run=("$program")
  # The start-up program also times the real HD window: under Xvfb when there is no display.
  if [ "$name" = SdlStartupBench ] && [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    run=(xvfb-run -a -s "-screen 0 1200x2000x24" "$program")
  fi
  "${run[@]}" --benchmark_out="$results/$name.json" --benchmark_out_format=json >"$results/$name.txt" 2>&1 ||
    echo "   $name failed: see $results/$name.txt"
done

echo "== idle"
if command -v xvfb-run >/dev/null; then
  GT_BENCH_DIR=$build "$root/scripts/idle-cpu.sh" "$build/apps/desktop/glyphtrail" 10 | tee "$results/idle.txt" || true
  "$root/bench/idle-screens.sh" "$build/apps/desktop/glyphtrail" 10 | tee -a "$results/idle.txt" || true
else
  echo "xvfb-run is not installed: idle CPU not measured"
fi

echo "== results (JSON in $results)"
for json in "$results"/*.json; do print_table "$json"; done

# Each figure that has a goal, beside it (from the JSON results above; "-" when its program did not run).
echo "== goals"
goal_row() { # label, figure (empty when not measured), goal, unit
  local verdict="-"
  if [ -n "$2" ]; then
    verdict=$(awk -v f="$2" -v g="$3" 'BEGIN { print (f <= g) ? "met" : "over" }')
  fi
  printf '%-52s %12s %10s %-3s %s\n' "$1" "${2:--}" "$3" "$4" "$verdict"
}
counter() { # json file, benchmark name prefix, counter
  [ -f "$1" ] || return 0
  jq -r --arg name "$2" --arg key "$3" '[.benchmarks[] | select(.run_type == "iteration") |
    select(.name | startswith($name)) | .[$key] | select(. != null) | (. * 10 | round) / 10] | first // empty' "$1"
}
printf '%-52s %12s %10s %-3s %s\n' figure measured goal "" verdict
goal_row "path search, worst hostile board and word" \
  "$(counter "$results/PathSearchBench.json" BM_PathSearchWorstOfTable worst_us)" 1000 us
goal_row "levelmaker batch of every category, serial, CPU" \
  "$(counter "$results/LevelmakerBench.json" BM_LevelmakerBatchAllCategoriesSerial cpu_median_ms)" 1000 ms
session=$results/SdlSessionBench.json
goal_row "software HD launch frame" "$(counter "$session" BM_SessionFrames/0 start.max_us)" 33000 us
for screen in splash board side_menu stage_select play extra_time stage_completed exit_dialog stats privacy; do
  goal_row "software HD worst frame: $screen" "$(counter "$session" BM_SessionFrames/0 "$screen.max_us")" 16700 us
  goal_row "software HD engine work: $screen" "$(counter "$session" BM_SessionFrames/0 "$screen.engine_max_us")" 2000 us
done
goal_row "software HD frames over 16.7 ms in the session" \
  "$(counter "$session" BM_SessionFrames/0 frames_over_16.7ms)" 0 ""
goal_row "first frame after exec, 1080x1920 (headless program)" \
  "$(counter "$results/SdlStartupBench.json" BM_StartupToFirstFrame/1080 first_frame_ms)" 150 ms
for stat in min median max; do
  goal_row "first present after exec, HD window (Xvfb), $stat of 5" \
    "$(counter "$results/SdlStartupBench.json" BM_StartupToFirstPresentInWindow "first_present_${stat}_ms")" 150 ms
done
