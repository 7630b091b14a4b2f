#!/usr/bin/env bash
# Builds and runs every test: a normal build, an AddressSanitizer+UBSan build, and bounded fuzz runs.
# Installs what it needs from Debian's packages first. Usage: scripts/test.sh [--quick] (--quick: normal build only)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh"

jobs=$(nproc)
quick=0
[ "${1:-}" = "--quick" ] && quick=1
export SDL_AUDIODRIVER=dummy
export CTEST_OUTPUT_ON_FAILURE=1

run_suite() {
  local preset=$1
  echo "== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: tests"
  ctest --preset "$preset" -j "$jobs" --timeout 600
}

# The browser build (built once) and its tests in headless Chromium, bounded in time.
run_web() {
  if ! command -v emcc >/dev/null || ! command -v chromium >/dev/null || ! command -v node >/dev/null; then
    echo "== web: skipped: emscripten, chromium or node is missing (scripts/debian-packages.txt lists them)"
    return
  fi
  echo "== web: build"
  "$root/scripts/web.sh" --build-only
  echo "== web: browser tests"
  if [ ! -d "$root/tests/web/node_modules/puppeteer-core" ]; then
    (cd "$root/tests/web" && npm ci --no-audit --no-fund)
  fi
  timeout 600 node "$root/tests/web/web.test.mjs"
}

run_suite debug
run_web
if [ "$quick" = 0 ]; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_suite asan
  if [ -f "$root/fuzz/CMakeLists.txt" ]; then
    echo "== fuzz: bounded runs"
    "$root/scripts/fuzz.sh" 20
  fi
fi
echo "== all tests passed"
