// The bitmap font reader on arbitrary text.
#include "engine/scene/BMFont.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Feeds arbitrary text to the bitmap font parser and traps if it accepts a font that has no
// glyphs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::BMFontData font;
    bool ok = engine::parseBMFont(std::string_view(reinterpret_cast<const char*>(data), size), font);
    if (ok && font.glyphs.empty()) __builtin_trap();
    return 0;
}
