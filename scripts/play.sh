#!/usr/bin/env bash
# Installs what is needed, builds the game and starts it (in a window when there is a display,
# otherwise the autoplay runs headless and saves screenshots). Extra arguments go to glyphtrail.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target glyphtrail
exec "$root/build/release/apps/desktop/glyphtrail" --assets "$root/assets" "$@"
