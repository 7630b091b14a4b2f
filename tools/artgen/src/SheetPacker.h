#pragma once
// Packs named frames into one sprite sheet and writes it as a PNG plus an XML property list
// (frame name -> {{x,y},{w,h}} in the PNG's pixels, origin top-left; no rotation, no trimming).
// The layout is computed once on the standard-size frames and reused, doubled, for the double-size
// ones, so the HD sheet is exactly twice the standard sheet.
#include "Image.h"
#include "PngFile.h"

#include <string>
#include <vector>

namespace artgen {

struct SheetFrame {
    std::string name;
    Image standard; // w800 pixels (= design points)
    Image doubled;  // w1600 pixels, exactly twice each side
};

struct SheetLayout {
    int width = 0;
    int height = 0;
    std::vector<int> x, y; // top-left of each frame at standard size, in input order
};

class SheetPacker {
public:
    static constexpr int kGutter = 2; // transparent pixels between frames and along the border

    // The squarest power-of-two-wide layout (then the smallest); false when nothing fits 4096 x 4096.
    static bool layout(const std::vector<SheetFrame>& frames, SheetLayout& out);
    // Writes <dir>/<name>.png and <dir>/<name>.plist at the given factor (1 or 2).
    static bool write(const std::vector<SheetFrame>& frames, const SheetLayout& layout, int factor,
                      const std::string& dir, const std::string& name, PngRows rows = PngRows::Smallest);
};

} // namespace artgen
