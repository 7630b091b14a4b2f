#!/usr/bin/env bash
# Builds the browser front end with emscripten and serves it on a loopback address it prints.
# Installs what it needs from Debian's packages first; nothing else is downloaded.
# Usage: scripts/web.sh [--build-only] [--port N]   (the site is built into build/web/site)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build_only=0
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=1 ;;
    --port) port=${2:?--port needs a number}; shift ;;
    *) echo "usage: scripts/web.sh [--build-only] [--port N]" >&2; exit 2 ;;
  esac
  shift
done
case "$port" in ''|*[!0-9]*) echo "web.sh: --port takes a number" >&2; exit 2 ;; esac
"$root/scripts/install-deps.sh"

# Debian's emscripten runs its JavaScript optimiser with Debian's acorn, which lives here.
export NODE_PATH=/usr/share/nodejs
# Debian's emscripten ships its system libraries prebuilt in a frozen, read-only cache: no cache of
# our own is needed (nor possible).
if [ ! -f build/web/build.ninja ]; then
  emcmake cmake -S apps/web -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
cmake --build build/web -j "$jobs"
echo "web.sh: built $root/build/web/site"
[ "$build_only" = 1 ] && exit 0
exec node "$root/apps/web/serve.mjs" "$root/build/web/site" "$port"
