#!/usr/bin/env bash
# Runs every libFuzzer target of the sanitizer build for a bounded time on its seed corpus.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET [BUILD_FUZZ_DIR]] (default 20 seconds and build/asan/fuzz).
# New inputs go to a scratch folder, not the repo. An input that crashes a target is kept in
# build/fuzz-crashes/ (GT_FUZZ_CRASH_DIR overrides), and the log names the file.
# Fails when the folder holds no fuzz target: a run that fuzzed nothing is not a pass.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
build=${2:-"$root/build/asan/fuzz"}
crashes=${GT_FUZZ_CRASH_DIR:-"$root/build/fuzz-crashes"}
if [ ! -d "$build" ]; then
  echo "fuzz: no fuzz targets in $build (run the asan preset first)" >&2
  exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$crashes"
status=0
targets=0
for target in "$build"/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  targets=$((targets + 1))
  name=$(basename "$target")
  corpus="$root/fuzz/corpus/${name#fuzz_}"
  mkdir -p "$scratch/$name"
  log="$scratch/$name.log"
  if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$crashes/$name-" "$scratch/$name" "$corpus" >"$log" 2>&1; then
    runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')
    echo "fuzz: $name ok, ${runs:-?} executions in ${seconds}s"
  else
    echo "fuzz: $name FAILED" >&2
    tail -n 40 "$log" >&2
    cp "$log" "$crashes/$name.log"
    for kept in "$crashes/$name"-*; do
      [ -f "$kept" ] && echo "fuzz: $name: input kept as $kept (replay: $target $kept)" >&2
    done
    echo "fuzz: $name: full log kept as $crashes/$name.log" >&2
    status=1
  fi
done
if [ "$targets" = 0 ]; then
  echo "fuzz: no fuzz targets (fuzz_*) in $build" >&2
  exit 1
fi
echo "fuzz: $targets targets run"
exit $status
