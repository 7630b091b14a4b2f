// Deep links from the analytics service, through the real handler.
#include "fuzz/FuzzEngine.h"
#include "game/platform/DeepLinks.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::FuzzGame game;
    std::string link(reinterpret_cast<const char*>(data), size);
    game::handleDDNADeepLink(link.c_str());
    game.tickOnce();
    return 0;
}
