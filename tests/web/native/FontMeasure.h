#pragma once
// One string's metrics in pixels as Label computes them, from FreeType and from the browser's
// stb_truetype stand-in; each side lives in its own source so the two APIs never meet.
#include <string>

namespace fontmeasure {

struct Metrics {
    bool ok = false;
    float width = 0;      // sum of the linear advances
    float ascender = 0;   // whole pixels
    float lineHeight = 0; // whole pixels
    float ink = 0;        // total coverage of the rendered glyphs, in pixels
    bool kerning = false;
};

Metrics measureWithFreeType(const std::string& fontPath, const std::string& text, int pixelSize);
Metrics measureWithStb(const std::string& fontPath, const std::string& text, int pixelSize);

} // namespace fontmeasure
