// The browser's font stand-in (engine/backends/web/compat, on stb_truetype), measured the way Label measures.
#include "tests/web/native/FontMeasure.h"

#include "engine/backends/web/compat/StbFreeType.h"

namespace fontmeasure {

// Returns metrics with ok still false when the library or the font cannot be opened.
Metrics measureWithStb(const std::string& fontPath, const std::string& text, int pixelSize) {
    Metrics m;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) return m;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    m.ok = true;
    // Face metrics come in 64ths of a pixel: 2560 means 40 pixels.
    m.ascender = face->size->metrics.ascender / 64.0f;
    m.lineHeight = face->size->metrics.height / 64.0f;
    // Each byte is taken as one character code; unsigned keeps bytes above 127 from turning
    // negative.
    for (unsigned char c : text) {
        // A glyph that fails to load adds neither width nor ink.
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0)
            continue;
        // This advance is 16.16 fixed point, so 1638400 means 25 pixels.
        m.width += face->glyph->linearHoriAdvance / 65536.0f;
        for (unsigned row = 0; row < face->glyph->bitmap.rows; ++row)
            for (unsigned col = 0; col < face->glyph->bitmap.width; ++col)
                m.ink += face->glyph->bitmap.buffer[row * face->glyph->bitmap.pitch + col] / 255.0f;
    }
    m.kerning = FT_HAS_KERNING(face);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return m;
}

} // namespace fontmeasure
