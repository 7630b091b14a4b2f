#!/bin/sh
# Remakes level1.json .. level25.json of every category in assets/data/list.json with a fixed seed, one
# levelmaker process per category (each starts its shuffles afresh, so the categories are made side by
# side, one process a core), then checks the whole tree.
#
# With --check nothing in the repository is written: the levels are made in a temporary folder and
# compared with the shipped files, so the content stays what the repository's own tools make. Exit
# status 1 names every file that differs.
# Usage: tools/levelmaker/regenerate-levels.sh BUILD_DIR [SEED] [--check]
set -eu
build=${1:?usage: regenerate-levels.sh BUILD_DIR [SEED] [--check]}
shift
seed=1
check=no
for arg in "$@"; do
    case "$arg" in
    --check) check=yes ;;
    *) seed=$arg ;;
    esac
done
root=$(cd "$(dirname "$0")/../.." && pwd)
levelmaker="$build/tools/levelmaker/levelmaker"
jobs=$(nproc 2>/dev/null || echo 2)
categories=$(grep -o '"type": *"category", *"namespace": *"[^"]*"' "$root/assets/data/list.json" |
    sed 's/.*"\([^"]*\)"$/\1/')
[ -n "$categories" ] || { echo "regenerate-levels: no category in $root/assets/data/list.json" >&2; exit 1; }

if [ "$check" = no ]; then
    printf '%s\n' $categories |
        xargs -P "$jobs" -I '{}' "$levelmaker" batch '{}' --seed "$seed" --assets "$root/assets"
    "$levelmaker" check "$root/assets"
    exit 0
fi

made=$(mktemp -d "${TMPDIR:-/tmp}/regenerate-levels-XXXXXX")
trap 'rm -rf "$made"' EXIT
printf '%s\n' $categories | xargs -P "$jobs" -I '{}' \
    "$levelmaker" batch '{}' --seed "$seed" --assets "$root/assets" --out "$made/{}" >/dev/null
differing=0
for category in $categories; do
    stage=1
    while [ "$stage" -le 25 ]; do
        name="data/$category/level$stage.json"
        if ! cmp -s "$made/$category/level$stage.json" "$root/assets/$name"; then
            echo "regenerate-levels: assets/$name is not what levelmaker batch --seed $seed makes" >&2
            differing=$((differing + 1))
        fi
        stage=$((stage + 1))
    done
done
if [ "$differing" -gt 0 ]; then
    echo "regenerate-levels: $differing level file(s) differ; remake them with tools/levelmaker/regenerate-levels.sh $build $seed" >&2
    exit 1
fi
echo "regenerate-levels: every level file is what levelmaker batch --seed $seed makes"
