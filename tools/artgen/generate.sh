#!/bin/sh
# Regenerates the whole generated art tree from the sources in tools/artgen:
#   assets/w800/, assets/w1600/   sprite sheets (PNG + plist), single textures, category pictures, emoji
#   assets/bmfonts/               bitmap fonts rendered from Roboto Bold
#   assets/sounds/                synthesized sound effects
# Running it twice gives identical files. Usage: tools/artgen/generate.sh [BUILD_DIR] [--contact]
# (BUILD_DIR defaults to build-art next to the repository; --contact also writes BUILD_DIR/contact.png).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${1:-$repo/../build-art}
contact=${2:-}
mkdir -p "$build"
build=$(cd "$build" && pwd)
assets=$repo/assets
roboto=/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf
emojifont=/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf

for tool in rsvg-convert sox lame cmake; do
  command -v $tool >/dev/null || { echo "generate.sh: $tool is missing" >&2; exit 1; }
done
for f in "$roboto" "$emojifont"; do
  [ -f "$f" ] || { echo "generate.sh: $f is missing (fonts-roboto-unhinted, fonts-noto-color-emoji)" >&2; exit 1; }
done

# The tool itself.
cmake -S "$here" -B "$build/artgen" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/artgen" -j4 >/dev/null
artgen=$build/artgen/artgen

work=$build/gen
rm -rf "$work" "$assets/w800" "$assets/w1600" "$assets/bmfonts" "$assets/sounds"
mkdir -p "$work" "$assets/w800" "$assets/w1600" "$assets/bmfonts" "$assets/sounds"

# render SVG OUT1X OUT2X : the picture at design size (w800) and at twice that (w1600)
render() {
  rsvg-convert -z 1 -o "$work/r1.png" "$1"
  rsvg-convert -z 2 -o "$work/r2.png" "$1"
  "$artgen" png "$work/r1.png" "$2"
  "$artgen" png "$work/r2.png" "$3"
}

# Sprite sheets: every SVG of svg/<sheet>/ is one frame named after the file; the game sheet also
# holds the connector pieces.
"$here/connectors.sh" "$work/connectors"
for sheet in home game common consent splash-screen; do
  mkdir -p "$work/$sheet/1x" "$work/$sheet/2x"
  for svg in "$here/svg/$sheet"/*.svg; do
    n=$(basename "$svg" .svg)
    render "$svg" "$work/$sheet/1x/$n.png" "$work/$sheet/2x/$n.png"
  done
  if [ "$sheet" = game ]; then
    for svg in "$work/connectors"/*.svg; do
      n=$(basename "$svg" .svg)
      render "$svg" "$work/$sheet/1x/$n.png" "$work/$sheet/2x/$n.png"
    done
  fi
  # The splash's sheet is drawn in the game's first frame: its rows are stored to decode fast.
  fast=
  [ "$sheet" = splash-screen ] && fast=--unfiltered
  "$artgen" sheet "$sheet" "$work/$sheet/1x" "$work/$sheet/2x" "$assets/w800" "$assets/w1600" $fast
done

# Single textures, loaded by file name.
for svg in "$here/svg/textures"/*.svg; do
  n=$(basename "$svg" .svg)
  render "$svg" "$assets/w800/$n.png" "$assets/w1600/$n.png"
done

# Category pictures: namespace, emoji code point, colour of the game's palette. The game scales these
# by the content scale factor itself, so both resolution directories hold the same files.
purple=142,42,255 green=124,182,24 red=236,48,48 blue=27,112,226 orange=255,126,0
while read -r ns cp colour; do
  eval "rgb=\$$colour"
  mkdir -p "$assets/w800/data/$ns" "$assets/w1600/data/$ns"
  case $ns in
    stats | moreapps) "$artgen" category "$emojifont" "$cp" "$rgb" "$assets/w800/data/$ns" icon ;;
    *) "$artgen" category "$emojifont" "$cp" "$rgb" "$assets/w800/data/$ns" ;;
  esac
  cp "$assets/w800/data/$ns"/*.png "$assets/w1600/data/$ns/"
done <<LIST
animals 1f418 green
countries 1f30d blue
movies 1f3ac red
songs 1f3b5 purple
sports 26bd orange
brands 1f3f7 red
science 1f52c blue
character 1f9b8 purple
social 1f4ac blue
e80s 1f4fc orange
n90s 1f4bf purple
food 1f354 orange
fruits 1f34e red
colors 1f3a8 purple
music 1f3b8 orange
jobs 1f4bc blue
cities 1f3d9 purple
body 1f4aa orange
weather 26c5 blue
space 1f680 purple
ocean 1f420 blue
vehicles 1f697 red
stats 1f4ca green
moreapps 2795 orange
LIST

# The message popup's stand-in picture (also scaled by the content scale factor in code).
mkdir -p "$assets/w800/emojis" "$assets/w1600/emojis"
"$artgen" emoji "$emojifont" 1f600 "$assets/w800/emojis/1f600.png"
cp "$assets/w800/emojis/1f600.png" "$assets/w1600/emojis/1f600.png"

# Bitmap fonts: font-N has glyphs N pixels per em.
for size in 24 28 48 56 96 192; do
  "$artgen" font "$roboto" "$size" "$assets/bmfonts" "font-$size"
done

"$here/sounds.sh" "$assets/sounds"

if [ "$contact" = --contact ]; then
  pictures=$(ls "$assets/w800"/*.png | grep -v -E '/(home|game|common|consent|splash-screen)\.png$')
  # shellcheck disable=SC2086
  "$artgen" contact "$build/contact.png" "$assets/w800"/home.plist "$assets/w800"/game.plist \
    "$assets/w800"/common.plist "$assets/w800"/consent.plist "$assets/w800"/splash-screen.plist -- $pictures \
    "$assets/w800/data/animals/icon.png" "$assets/w800/data/animals/watermark.png" \
    "$assets/w800/data/animals/stat_sel.png" "$assets/w800/data/animals/stat_unsel.png" \
    "$assets/w800/emojis/1f600.png"
  echo "contact sheet: $build/contact.png"
fi
rm -rf "$work"
echo "art generated under $assets"
