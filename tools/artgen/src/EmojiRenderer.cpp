/*
 * Opens a font with FreeType, selects its first fixed bitmap size and converts single glyphs into
 * pictures. A failure while opening leaves the face null, which valid() reports and which makes
 * render return an empty picture.
 */
#include "EmojiRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

namespace artgen {

EmojiRenderer::EmojiRenderer(const std::string& fontPath) {
    if (FT_Init_FreeType(&lib_) != 0) return;
    if (FT_New_Face(lib_, fontPath.c_str(), 0, &face_) != 0) {
        std::fprintf(stderr, "artgen: cannot open emoji font %s\n", fontPath.c_str());
        face_ = nullptr;
        return;
    }
    if (face_->num_fixed_sizes < 1 || FT_Select_Size(face_, 0) != 0) {
        std::fprintf(stderr, "artgen: %s has no bitmap strike\n", fontPath.c_str());
        FT_Done_Face(face_);
        face_ = nullptr;
    }
}

EmojiRenderer::~EmojiRenderer() {
    // The face belongs to the library, so it has to be released first.
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
}

Image EmojiRenderer::render(uint32_t codePoint) const {
    if (!face_) return {};
    FT_UInt index = FT_Get_Char_Index(face_, codePoint);
    // Index 0 is the font's missing-glyph entry, so it counts as not found.
    if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_COLOR) != 0) {
        std::fprintf(stderr, "artgen: emoji U+%X is not in the font\n", codePoint);
        return {};
    }
    const FT_Bitmap& bm = face_->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_BGRA) {
        std::fprintf(stderr, "artgen: emoji U+%X is not a colour bitmap\n", codePoint);
        return {};
    }
    Image img(static_cast<int>(bm.width), static_cast<int>(bm.rows));
    for (unsigned y = 0; y < bm.rows; ++y) {
        const uint8_t* row = bm.buffer + static_cast<long>(y) * bm.pitch;
        for (unsigned x = 0; x < bm.width; ++x) {
            const uint8_t* p = row + x * 4;
            uint8_t a = p[3];
            // Undoes the premultiplication with rounding: 64 at alpha 128 becomes (64 * 255 + 64)
            // / 128 = 128. Alpha 0 is handled apart to avoid dividing by zero.
            auto un = [a](uint8_t c) {
                return a == 0 ? uint8_t{0} : static_cast<uint8_t>(std::min(255, (c * 255 + a / 2) / a));
            };
            // The bitmap stores blue first, hence the reversed order.
            img.setPixel(static_cast<int>(x), static_cast<int>(y), {un(p[2]), un(p[1]), un(p[0]), a});
        }
    }
    return img;
}

} // namespace artgen
