#pragma once
// Renders a TrueType font at one pixel size into an AngelCode BMFont (text .fnt plus one page PNG):
// white glyphs whose alpha is the coverage, so labels can tint them.
#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

class FontBaker {
public:
    // Every code point the game's texts can show: printable ASCII, Latin-1 and common typographic marks.
    static std::vector<uint32_t> defaultCharset();
    // Writes <dir>/<baseName>.fnt and <dir>/<baseName>.png for the font at pixelSize pixels per em.
    static bool bake(const std::string& ttfPath, int pixelSize, const std::vector<uint32_t>& charset,
                     const std::string& dir, const std::string& baseName);
};

} // namespace artgen
