#!/bin/sh
# Writes the connector pieces "<colour>_angle<d>.svg" into the folder given as $1.
# The play scene puts piece d at a fixed offset from key A's centre (keys 160 points apart):
#   d  B from A        piece centre - A centre
#   1  right           (+80, -12)      5  left, above    (-74, +67)
#   2  left            (-80, -12)      6  left, below    (-76, -86)
#   3  above           (0, +70)        7  right, above   (+76, +66)
#   4  below           (0, -90)        8  right, below   (+76, -86)
# Each piece is a rounded bar centred on the midpoint of the two key centres, so inside its frame the bar
# sits off the frame's centre by (midpoint - piece centre). The bar spans the gap between the keys and
# reaches into both keys' edges, stopping short of the letters.
set -eu
out=$1
mkdir -p "$out"
for colour in purple:8E2AFF green:7CB618 red:EC3030 blue:1B70E2 orange:FF7E00; do
  name=${colour%%:*}
  hex=${colour#*:}
  awk -v name="$name" -v hex="$hex" -v out="$out" 'BEGIN {
    # d: direction x, direction y (up), piece offset x, y (up)
    split("1 0 80 -12|-1 0 -80 -12|0 1 0 70|0 -1 0 -90|-1 1 -74 67|-1 -1 -76 -86|1 1 76 66|1 -1 76 -86", rows, "|");

    for (d = 1; d <= 8; d++) {
      split(rows[d], v, " ");
      dx = v[1]; dy = v[2]; px = v[3]; py = v[4];
      diag = (dx != 0 && dy != 0);
      thick = diag ? 52 : 58;
      len = diag ? 116 : 70;
      ox = 80 * dx - px; oy = 80 * dy - py;          # bar centre in the frame, y up
      if (diag) { half = (len - thick) / 2 / sqrt(2) + thick / 2; bw = half; bh = half }
      else if (dx != 0) { bw = len / 2; bh = thick / 2 }
      else { bw = thick / 2; bh = len / 2 }
      w = 2 * int(bw + (ox < 0 ? -ox : ox) + 3); h = 2 * int(bh + (oy < 0 ? -oy : oy) + 3);
      cx = w / 2 + ox; cy = h / 2 - oy;              # SVG y runs down
      angle = atan2(-dy, dx) * 180 / 3.14159265358979;
      file = out "/" name "_angle" d ".svg";
      printf "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n", w, h, w, h > file;
      printf "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"#%s\" transform=\"translate(%g %g) rotate(%g)\"/>\n", -len / 2, -thick / 2, len, thick, thick / 2, hex, cx, cy, angle > file;
      printf "</svg>\n" > file;
      close(file);
    }
  }'
done
