#pragma once
// One complete set of settings values, numbered, so a file that mixes two sets or lost some shows.
#include "engine/runtime/SettingsStore.h"

#include <string>

namespace crash_test {

constexpr int GENERATION_KEYS = 12;

inline std::string generationText(int generation, int key) {
    return "generation " + std::to_string(generation) + std::string(static_cast<std::size_t>(key) * 5, '.');
}

inline void writeGeneration(engine::SettingsStore& store, int generation) {
    for (int k = 0; k < GENERATION_KEYS; ++k) {
        const std::string key = "key" + std::to_string(k);
        store.setIntegerForKey(key + "_pos", generation);
        store.setStringForKey(key + "_text", generationText(generation, k));
    }
    store.setIntegerForKey("generation", generation);
}

// The generation a loaded store holds, or -1 when it is not exactly one complete generation.
inline int completeGeneration(const engine::SettingsStore& store) {
    if (!store.hasKey("generation")) return -1;
    const int generation = store.getIntegerForKey("generation", -1);
    for (int k = 0; k < GENERATION_KEYS; ++k) {
        const std::string key = "key" + std::to_string(k);
        if (store.getIntegerForKey(key + "_pos", -1) != generation) return -1;
        if (store.getStringForKey(key + "_text") != generationText(generation, k)) return -1;
    }
    return generation;
}

} // namespace crash_test
