#!/bin/sh
# Remakes level1.json .. level25.json of every category in assets/data/list.json with the fixed seed the
# shipped files were made with, one levelmaker process per category (each starts its shuffles afresh),
# then checks the whole tree. Usage: tools/levelmaker/regenerate-levels.sh BUILD_DIR [SEED]
set -eu
build=${1:?usage: regenerate-levels.sh BUILD_DIR [SEED]}
seed=${2:-1}
root=$(cd "$(dirname "$0")/../.." && pwd)
levelmaker="$build/tools/levelmaker/levelmaker"
categories=$(grep -o '"type": *"category", *"namespace": *"[^"]*"' "$root/assets/data/list.json" | sed 's/.*"\([^"]*\)"$/\1/')
for ns in $categories; do
    "$levelmaker" batch "$ns" --seed "$seed" --assets "$root/assets"
done
"$levelmaker" check "$root/assets"
