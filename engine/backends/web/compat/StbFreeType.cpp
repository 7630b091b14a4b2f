/*
 * Loads a font file into memory and turns its glyphs into metrics and 8-bit grey bitmaps through
 * stb_truetype. A face has to be opened and then given a pixel size before glyphs load, because
 * the size sets the scale that later calls multiply font units by. Each glyph load overwrites the
 * one slot and, when it draws, the one pixel buffer of the face, so a caller must take what it
 * needs before loading the next glyph. Functions with an FT_Error result return 0 on success.
 */
#include "engine/backends/web/compat/StbFreeType.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace stbft {

// Empty because no state is shared between faces; it only gives the library handle something to
// point at.
struct FT_LibraryRec {};

namespace {

// The public face plus what stb_truetype needs; the public part comes first so FT_Face points at both.
struct Face : FT_FaceRecPublic {
    // info keeps pointers into these bytes, so they must stay unchanged for as long as the face
    // lives.
    std::vector<unsigned char> file;
    stbtt_fontinfo info{};
    float scale = 0; // pixels per font unit
    FT_GlyphSlotRec slot;
    FT_SizeRec sizeRec;
    FT_CharMapRec unicode;
    // Points into this same object, so a Face must stay at its address and not be copied.
    FT_CharMap charmapList[1] = {&unicode};
    std::vector<unsigned char> pixels; // the last rendered glyph
};

Face* impl(FT_Face face) {
    return static_cast<Face*>(face);
}

// 26.6 fixed point, rounded as FreeType rounds its scaled metrics.
FT_Pos pixCeil(float pixels) {
    // 12.3 pixels become 13 * 64 = 832.
    return static_cast<FT_Pos>(std::ceil(pixels)) * 64;
}
FT_Pos pixFloor(float pixels) {
    // Descenders are negative, so flooring moves them away from the baseline: -3.2 becomes -4 * 64
    // = -256.
    return static_cast<FT_Pos>(std::floor(pixels)) * 64;
}
FT_Pos pixRound(float pixels) {
    return static_cast<FT_Pos>(std::lround(pixels)) * 64;
}

} // namespace

FT_Error FT_Init_FreeType(FT_Library* library) {
    static FT_LibraryRec theLibrary;
    *library = &theLibrary;
    return 0;
}

FT_Error FT_Done_FreeType(FT_Library) {
    return 0;
}

FT_Error FT_New_Face(FT_Library, const char* path, FT_Long faceIndex, FT_Face* out) {
    *out = nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) return 1;
    auto face = std::make_unique<Face>();
    face->file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const int offset = stbtt_GetFontOffsetForIndex(face->file.data(), static_cast<int>(faceIndex));
    if (face->file.empty() || offset < 0 || !stbtt_InitFont(&face->info, face->file.data(), offset)) return 2;
    face->num_charmaps = 1;
    face->charmaps = face->charmapList;
    face->glyph = &face->slot;
    face->size = &face->sizeRec;
    // kern is the offset of the 'kern' table, 0 when the font has none, so a font with GPOS pairs
    // alone reports no kerning.
    face->hasKerning = face->info.kern != 0;
    *out = face.release();
    return 0;
}

FT_Error FT_Done_Face(FT_Face face) {
    // The cast back matters: the public base has no virtual destructor, and the font bytes and
    // pixels belong to Face. A null face is a no-op.
    delete impl(face);
    return 0;
}

FT_Error FT_Select_Charmap(FT_Face face, FT_Encoding encoding) {
    // Nothing is switched here; any encoding but Unicode is refused.
    return face && encoding == FT_ENCODING_UNICODE ? 0 : 1;
}

FT_Error FT_Set_Charmap(FT_Face face, FT_CharMap) {
    return face ? 0 : 1;
}

FT_Error FT_Set_Pixel_Sizes(FT_Face face, FT_UInt width, FT_UInt height) {
    if (!face) return 1;
    // Height wins when both are given, and width counts only when height is 0.
    const FT_UInt pixels = height ? height : width;
    if (pixels == 0) return 1;
    Face* f = impl(face);
    // With 2048 units per em and 32 pixels the scale is 0.015625, so an advance of 1024 units is
    // 16 pixels.
    f->scale = stbtt_ScaleForMappingEmToPixels(&f->info, static_cast<float>(pixels));
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&f->info, &ascent, &descent, &lineGap);
    FT_Size_Metrics& m = f->sizeRec.metrics;
    m.ascender = pixCeil(ascent * f->scale);
    m.descender = pixFloor(descent * f->scale);
    // descent is negative, so subtracting it adds the depth below the baseline.
    m.height = pixRound((ascent - descent + lineGap) * f->scale);
    return 0;
}

FT_UInt FT_Get_Char_Index(FT_Face face, FT_ULong codePoint) {
    // A null face gives 0, the same index as a character the font lacks.
    return face ? static_cast<FT_UInt>(stbtt_FindGlyphIndex(&impl(face)->info, static_cast<int>(codePoint)))
                : 0;
}

FT_Error FT_Load_Glyph(FT_Face face, FT_UInt glyphIndex, FT_Int32 flags) {
    // The scale is 0 until FT_Set_Pixel_Sizes succeeds, so loading before that fails.
    if (!face || impl(face)->scale <= 0) return 1;
    Face* f = impl(face);
    const int glyph = static_cast<int>(glyphIndex);
    int advance = 0, leftBearing = 0;
    stbtt_GetGlyphHMetrics(&f->info, glyph, &advance, &leftBearing);
    f->slot.linearHoriAdvance = static_cast<FT_Fixed>(std::lround(advance * f->scale * 65536.0f));
    // Cleared first, so a load without rendering, or of a blank glyph, does not show the previous
    // glyph's pixels.
    f->slot.bitmap = {};
    f->slot.bitmap_left = f->slot.bitmap_top = 0;
    if (!(flags & FT_LOAD_RENDER)) return 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&f->info, glyph, f->scale, f->scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    f->slot.bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    f->slot.bitmap_left = x0;
    // stb_truetype's y grows downwards and bitmap_top counts upwards from the baseline: a box
    // starting at y0 = -20 gives 20.
    f->slot.bitmap_top = -y0;
    if (w <= 0 || h <= 0) return 0; // a space
    f->pixels.assign(static_cast<std::size_t>(w) * h, 0);
    stbtt_MakeGlyphBitmap(&f->info, f->pixels.data(), w, h, w, f->scale, f->scale, glyph);
    f->slot.bitmap.rows = static_cast<unsigned>(h);
    f->slot.bitmap.width = static_cast<unsigned>(w);
    f->slot.bitmap.pitch = w;
    f->slot.bitmap.buffer = f->pixels.data();
    return 0;
}

FT_Error FT_Get_Kerning(FT_Face face, FT_UInt left, FT_UInt right, FT_UInt, FT_Vector* kerning) {
    if (!face || !kerning) return 1;
    const Face* f = impl(face);
    const int units = stbtt_GetGlyphKernAdvance(&f->info, static_cast<int>(left), static_cast<int>(right));
    // Rounded to 1/64 pixel, not to whole pixels, whatever mode is asked for: -128 units at scale
    // 0.015625 are -2 pixels, stored as -128.
    kerning->x = static_cast<FT_Pos>(std::lround(units * f->scale * 64.0f));
    kerning->y = 0;
    return 0;
}

} // namespace stbft
