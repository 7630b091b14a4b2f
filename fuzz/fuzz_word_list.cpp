// The word list reader on arbitrary bytes: what it keeps must be playable words.
#include "game/content/WordList.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    game::WordList list = game::WordList::parse(std::string(reinterpret_cast<const char*>(data), size));
    for (const std::string& word : list.words)
        if (word.empty()) __builtin_trap();
    return 0;
}
