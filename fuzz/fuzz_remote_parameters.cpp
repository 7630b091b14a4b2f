// Remote parameters as the analytics service could send them, through the real handler.
#include "fuzz/FuzzEngine.h"
#include "game/platform/RemoteParameters.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::FuzzGame game;
    std::string text(reinterpret_cast<const char*>(data), size);
    game::handleGameParameterChanged("fuzz", text.c_str());
    game.tickOnce();
    return 0;
}
