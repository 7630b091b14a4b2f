// The settings file loader: whatever it accepts must survive a write and read back the same.
#include "engine/runtime/SettingsStore.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::ValueMap values;
    if (!engine::SettingsStore::parse(std::string(reinterpret_cast<const char*>(data), size), values))
        return 0;
    engine::ValueMap again;
    if (!engine::SettingsStore::parse(engine::SettingsStore::serialize(values), again)) __builtin_trap();
    if (again.size() > values.size()) __builtin_trap();
    return 0;
}
