/*
 * Rasterises a character set with FreeType, packs the glyph bitmaps into one page and writes that
 * page with a text description of where each glyph lies and how to place it. Metrics and bitmaps
 * are kept in two lists filled in step, so an index means the same glyph in both and in the packed
 * layout. The page is written before the description, so a failed page ends the run without
 * touching the .fnt file.
 */
#include "FontBaker.h"

#include "Image.h"
#include "PngFile.h"
#include "SheetPacker.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <fstream>

namespace artgen {

namespace {

struct Glyph {
    uint32_t id = 0;
    int xOffset = 0, yOffset = 0, xAdvance = 0;
};

// Turns FreeType's 26.6 fixed-point values, 64 to a pixel, into whole pixels, rounding to the
// nearest: 100 (1.56 pixels) gives 132 >> 6 = 2.
long roundPos(long v26_6) {
    return (v26_6 + 32) >> 6;
}

} // namespace

std::vector<uint32_t> FontBaker::defaultCharset() {
    std::vector<uint32_t> set;
    for (uint32_t c = 32; c <= 126; ++c)
        set.push_back(c);
    // Codes 127 to 159 are left out because they are control characters with nothing to draw.
    for (uint32_t c = 160; c <= 255; ++c)
        set.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu}) {
        set.push_back(c);
    }
    return set;
}

bool FontBaker::bake(const std::string& ttfPath, int pixelSize, const std::vector<uint32_t>& charset,
                     const std::string& dir, const std::string& baseName) {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return false;
    if (FT_New_Face(lib, ttfPath.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "artgen: cannot open font %s\n", ttfPath.c_str());
        FT_Done_FreeType(lib);
        return false;
    }
    // A width of 0 means the same as the height. The size must be set before the metrics below are
    // read, since they depend on it.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    const long ascender = roundPos(face->size->metrics.ascender);
    const long lineHeight = roundPos(face->size->metrics.height);

    std::vector<SheetFrame> bitmaps;
    std::vector<Glyph> glyphs;
    for (uint32_t cp : charset) {
        FT_UInt index = FT_Get_Char_Index(face, cp);
        if (index == 0) continue; // not in the font: the label shows nothing for it
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
        // The face has a single glyph slot that the next load overwrites, so pixels and metrics
        // are copied out within this pass.
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        Image img(static_cast<int>(bm.width), static_cast<int>(bm.rows));
        for (unsigned y = 0; y < bm.rows; ++y) {
            for (unsigned x = 0; x < bm.width; ++x) {
                uint8_t a = bm.buffer[static_cast<long>(y) * bm.pitch + x];
                img.setPixel(static_cast<int>(x), static_cast<int>(y), {255, 255, 255, a});
            }
        }
        Glyph g;
        g.id = cp;
        g.xOffset = slot->bitmap_left;
        // bitmap_top counts upwards from the baseline, while the .fnt offset counts down from the
        // top of the line: ascender 30 and top 22 give 8.
        g.yOffset = static_cast<int>(ascender - slot->bitmap_top);
        g.xAdvance = static_cast<int>(roundPos(slot->advance.x));
        glyphs.push_back(g);
        // The doubled picture stays empty, as packing measures only the standard one. Both lists
        // must grow together here.
        bitmaps.push_back({std::to_string(cp), img, Image()});
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    SheetLayout layout;
    if (!SheetPacker::layout(bitmaps, layout)) return false;
    Image page(layout.width, layout.height);
    for (std::size_t i = 0; i < bitmaps.size(); ++i)
        page.copyFrom(bitmaps[i].standard, layout.x[i], layout.y[i]);
    if (!writePng(dir + "/" + baseName + ".png", page)) return false;

    std::string fnt;
    fnt += "info face=\"Roboto Bold\" size=" + std::to_string(pixelSize) +
           " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=" +
           std::to_string(SheetPacker::kGutter) + "," + std::to_string(SheetPacker::kGutter) + "\n";
    fnt += "common lineHeight=" + std::to_string(lineHeight) + " base=" + std::to_string(ascender) +
           " scaleW=" + std::to_string(layout.width) + " scaleH=" + std::to_string(layout.height) +
           " pages=1 packed=0\n";
    fnt += "page id=0 file=\"" + baseName + ".png\"\n";
    fnt += "chars count=" + std::to_string(glyphs.size()) + "\n";
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        const Image& img = bitmaps[i].standard;
        // A glyph without pixels, such as the space, still needs its line for the advance; its
        // position is written as 0 because there is nothing to draw.
        bool blank = img.empty();
        fnt += "char id=" + std::to_string(g.id) + " x=" + std::to_string(blank ? 0 : layout.x[i]) +
               " y=" + std::to_string(blank ? 0 : layout.y[i]) + " width=" + std::to_string(img.width()) +
               " height=" + std::to_string(img.height()) + " xoffset=" + std::to_string(g.xOffset) +
               " yoffset=" + std::to_string(g.yOffset) + " xadvance=" + std::to_string(g.xAdvance) +
               " page=0 chnl=15\n";
    }
    fnt += "kernings count=0\n";
    // Binary mode keeps bare newlines on every platform.
    std::ofstream out(dir + "/" + baseName + ".fnt", std::ios::binary);
    out << fnt;
    return static_cast<bool>(out);
}

} // namespace artgen
