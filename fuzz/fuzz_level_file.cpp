// The level file reader on arbitrary bytes: a kept matrix always has 25 cells and words come only with it.
#include "game/content/LevelFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    game::LevelFile level = game::LevelFile::parse(std::string(reinterpret_cast<const char*>(data), size));
    if (!level.matrix.empty() && !level.hasMatrix()) __builtin_trap();
    if (!level.hasMatrix() && !level.words.empty()) __builtin_trap();
    return 0;
}
