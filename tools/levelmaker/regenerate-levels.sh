#!/bin/sh
# Remakes level1.json .. level25.json of every category in assets/data/list.json with a fixed seed, one
# levelmaker process per category (each starts its shuffles afresh, so the categories are made side by
# side, one process a core), then checks the whole tree.
# Usage: tools/levelmaker/regenerate-levels.sh BUILD_DIR [SEED]
set -eu
build=${1:?usage: regenerate-levels.sh BUILD_DIR [SEED]}
seed=${2:-1}
root=$(cd "$(dirname "$0")/../.." && pwd)
levelmaker="$build/tools/levelmaker/levelmaker"
jobs=$(nproc 2>/dev/null || echo 2)
grep -o '"type": *"category", *"namespace": *"[^"]*"' "$root/assets/data/list.json" | sed 's/.*"\([^"]*\)"$/\1/' |
    xargs -P "$jobs" -I '{}' "$levelmaker" batch '{}' --seed "$seed" --assets "$root/assets"
"$levelmaker" check "$root/assets"
