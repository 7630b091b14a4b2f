#pragma once
// Tells the player when the settings store (their progress) could not be read or saved: one short
// notice through the platform's message box, shown on the next frame (never from inside a save, never
// while the program ends). Also names the game's progress keys as raise-only, so a save never lowers
// progress that another writer stored.
#include "engine/runtime/SettingsStore.h"

namespace game {

inline constexpr const char* PROGRESS_NOT_LOADED_TITLE = "Progress not loaded";
inline constexpr const char* PROGRESS_NOT_LOADED_MESSAGE =
    "Your saved progress could not be read. It is kept as it is, and the game tries again when it saves.";
inline constexpr const char* PROGRESS_NOT_SAVED_TITLE = "Progress not saved";
inline constexpr const char* PROGRESS_NOT_SAVED_MESSAGE =
    "Your progress cannot be saved right now (the disk may be full or read-only). The game keeps trying.";

// Installs the notices and the progress rule on the store (a store that already failed to load gives
// its notice now).
void watchSettingsStore(engine::SettingsStore& store);

} // namespace game
