// The sprite-sheet property-list reader on arbitrary text.
#include "engine/scene/SpriteFrameCache.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Parses arbitrary text as a sprite sheet and, when it is accepted, traps on a frame whose width
// or height is negative.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::SpriteSheetDescription sheet;
    if (engine::parseSpriteSheet(std::string_view(reinterpret_cast<const char*>(data), size), sheet))
        for (const auto& [name, rect] : sheet.frames)
            if (rect.size.width < 0 || rect.size.height < 0) __builtin_trap();
    return 0;
}
