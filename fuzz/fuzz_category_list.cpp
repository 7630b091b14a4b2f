// The category list reader on arbitrary bytes.
#include "game/content/CategoryList.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Parses arbitrary bytes as a category list and traps if an entry that counts as a category has an
// empty nameSpace.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    game::CategoryList list =
        game::CategoryList::parse(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& entry : list.entries)
        if (entry.isCategory() && entry.nameSpace.empty()) __builtin_trap();
    return 0;
}
