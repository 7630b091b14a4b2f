#pragma once
// An AngelCode BMFont in its text format (.fnt): glyph rectangles on one or more page images.
// Metrics are in the font's pixels; labels divide them by the content scale factor.
#include "engine/base/Rect.h"
#include "engine/base/Ref.h"

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct BMFontGlyph {
    Rect rect; // on the page, pixels, origin top-left
    float xOffset = 0;
    float yOffset = 0; // from the top of the line
    float xAdvance = 0;
    int page = 0;
};

struct BMFontData {
    float size = 0;
    float lineHeight = 0;
    float base = 0;
    std::vector<std::string> pages; // page file names, relative to the .fnt file's folder
    std::unordered_map<uint32_t, BMFontGlyph> glyphs;
    std::map<std::pair<uint32_t, uint32_t>, float> kernings;
};

// Parses .fnt text; false (one log line) when required lines are missing or malformed.
bool parseBMFont(std::string_view text, BMFontData& out);

class BMFont : public Ref {
public:
    // Fonts are loaded through an engine's BMFontCache (FontCaches.h), once per path.
    const BMFontData& data() const { return data_; }
    const std::string& path() const { return path_; }
    // Full asset paths of the page images.
    const std::vector<std::string>& pagePaths() const { return pagePaths_; }

    bool init(const std::string& path, BMFontData data);

private:
    BMFontData data_;
    std::string path_;
    std::vector<std::string> pagePaths_;
};

} // namespace engine
