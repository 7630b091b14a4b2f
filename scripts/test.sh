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
# This machine must have what every test needs (Xvfb, xdotool, the JVM): a test that would skip for
# want of it fails instead.
export GT_REQUIRE_TEST_ENVIRONMENT=1

# Prints every skipped test with its reason, so a skip shows in the log (a test whose environment CI
# requires fails by itself under GT_REQUIRE_TEST_ENVIRONMENT rather than skip).
report_skips() {
  python3 - "$1" <<'PY'
import sys
import xml.etree.ElementTree as ET
skipped = []
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    if case.get("status") in ("notrun", "disabled") or case.find("skipped") is not None:
        lines = [line.strip() for line in (case.findtext("system-out") or "").splitlines()]
        reason = ""
        for i, line in enumerate(lines):
            if line.endswith(": Skipped") and i + 1 < len(lines):  # GoogleTest: the reason follows
                reason = lines[i + 1]
                break
            if line.upper().startswith("SKIP"):  # our scripts: "SKIP: reason"
                reason = line
                break
        skip = case.find("skipped")
        if not reason and skip is not None:
            reason = (skip.get("message") or "").strip()
        skipped.append((case.get("name"), reason or "no reason given"))
for name, reason in skipped:
    print("test: SKIPPED %s: %s" % (name, reason))
print("test: %d skipped" % len(skipped))
PY
}

run_suite() {
  local preset=$1
  echo "== $preset: configure and build"
  cmake --preset "$preset" -DGT_REQUIRE_TEST_ENVIRONMENT=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: tests"
  local junit="$root/build/$preset/ctest-results.xml"
  local status=0
  ctest --preset "$preset" -j "$jobs" --timeout 600 --output-junit "$junit" || status=$?
  report_skips "$junit"
  # What the crash-state explorer and the soak covered, from the passing tests' own output.
  grep -h -E '^\[ crash    \]|^\[ soak     \] seed' "$root/build/$preset/Testing/Temporary/LastTest.log" || true
  return $status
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
echo "== all tests passed ($SECONDS s)"
