/*
 * Declares the records and calls through which a caller opens a face, sizes it, and reads glyph
 * bitmaps and metrics. The handles are plain pointers, and the glyph, size and charmaps reached
 * from a face are parts of it, so they end with FT_Done_Face. Lengths are integers in fixed point,
 * with a different number of fraction bits for advances than for metrics and kerning.
 */
#pragma once
// FreeType's types and calls as Label uses them, on stb_truetype. Everything lives in namespace
// stbft (brought in with a using-directive), so a test can link it next to the real FreeType and
// compare the two.
#include <cstdint>

namespace stbft {

using FT_Error = int;
using FT_UInt = unsigned;
using FT_ULong = unsigned long;
using FT_Long = long;
using FT_Int32 = int32_t;
using FT_Pos = long;
using FT_Fixed = long;

enum FT_Encoding { FT_ENCODING_UNICODE = 1 };
// Both modes give the same unfitted result, as FT_Get_Kerning ignores its mode argument.
enum FT_Kerning_Mode { FT_KERNING_DEFAULT = 0, FT_KERNING_UNFITTED = 1 };
enum FT_Pixel_Mode { FT_PIXEL_MODE_NONE = 0, FT_PIXEL_MODE_GRAY = 2 };

// Bit flags; FT_Load_Glyph tests only FT_LOAD_RENDER, and outlines are unhinted with or without
// FT_LOAD_NO_HINTING.
inline constexpr FT_Int32 FT_LOAD_DEFAULT = 0;
inline constexpr FT_Int32 FT_LOAD_RENDER = 1 << 2;
inline constexpr FT_Int32 FT_LOAD_NO_HINTING = 1 << 1;

struct FT_Vector {
    FT_Pos x, y;
};

// One byte per pixel, pitch bytes from row to row. The buffer is borrowed from the face and is
// null when nothing was drawn.
struct FT_Bitmap {
    unsigned rows = 0;
    unsigned width = 0;
    int pitch = 0;
    unsigned char* buffer = nullptr;
    unsigned char pixel_mode = FT_PIXEL_MODE_NONE;
};

struct FT_GlyphSlotRec {
    // 16 pixels are stored as 16 * 65536 = 1048576.
    FT_Fixed linearHoriAdvance = 0; // 16.16 pixels
    FT_Bitmap bitmap;
    int bitmap_left = 0;
    int bitmap_top = 0;
};
using FT_GlyphSlot = FT_GlyphSlotRec*;

struct FT_Size_Metrics {
    // descender is negative below the baseline; 30 pixels are stored as 30 * 64 = 1920.
    FT_Pos ascender = 0, descender = 0, height = 0; // 26.6 pixels
};
struct FT_SizeRec {
    FT_Size_Metrics metrics;
};
using FT_Size = FT_SizeRec*;

struct FT_CharMapRec {
    int encoding = FT_ENCODING_UNICODE;
};
using FT_CharMap = FT_CharMapRec*;

struct FT_LibraryRec;
using FT_Library = FT_LibraryRec*;

struct FT_FaceRec;
struct FT_FaceRecPublic {
    int num_charmaps = 0;
    FT_CharMap* charmaps = nullptr;
    FT_GlyphSlot glyph = nullptr;
    FT_Size size = nullptr;
    bool hasKerning = false;
};
using FT_Face = FT_FaceRecPublic*;

FT_Error FT_Init_FreeType(FT_Library* library);
FT_Error FT_Done_FreeType(FT_Library library);
FT_Error FT_New_Face(FT_Library library, const char* path, FT_Long faceIndex, FT_Face* face);
FT_Error FT_Done_Face(FT_Face face);
FT_Error FT_Select_Charmap(FT_Face face, FT_Encoding encoding);
FT_Error FT_Set_Charmap(FT_Face face, FT_CharMap charmap);
FT_Error FT_Set_Pixel_Sizes(FT_Face face, FT_UInt width, FT_UInt height);
FT_UInt FT_Get_Char_Index(FT_Face face, FT_ULong codePoint);
FT_Error FT_Load_Glyph(FT_Face face, FT_UInt glyphIndex, FT_Int32 flags);
FT_Error FT_Get_Kerning(FT_Face face, FT_UInt left, FT_UInt right, FT_UInt mode, FT_Vector* kerning);

} // namespace stbft

using namespace stbft;

// Reads through the pointer, so face must not be null.
#define FT_HAS_KERNING(face) ((face)->hasKerning)
