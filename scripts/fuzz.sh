#!/usr/bin/env bash
# Runs every libFuzzer target of the sanitizer build for a bounded time on its seed corpus.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET [BUILD_FUZZ_DIR]] (default 20 seconds and build/asan/fuzz).
# New inputs go to a scratch folder, not the repo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
build=${2:-"$root/build/asan/fuzz"}
if [ ! -d "$build" ]; then
  echo "fuzz: no fuzz targets in $build (run the asan preset first)" >&2
  exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for target in "$build"/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$root/fuzz/corpus/${name#fuzz_}"
  mkdir -p "$scratch/$name"
  log="$scratch/$name.log"
  if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$scratch/$name-" "$scratch/$name" "$corpus" >"$log" 2>&1; then
    runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')
    echo "fuzz: $name ok, ${runs:-?} executions in ${seconds}s"
  else
    echo "fuzz: $name FAILED" >&2
    tail -n 40 "$log" >&2
    status=1
  fi
done
exit $status
