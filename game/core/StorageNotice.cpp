#include "game/core/StorageNotice.h"

#include "engine/base/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Platform.h"
#include "game/core/AppServices.h"
#include "game/core/SettingsKeys.h"

#include <string>

namespace game {

namespace {

void showNotice(engine::SettingsStore::Problem problem) {
    engine::Engine* running = appEngine();
    if (!running) return;
    // On the next frame: the store may be in the middle of a save, and the program may be ending.
    running->scheduler().performFunctionInMainThread([problem] {
        engine::Engine* engine = appEngine();
        if (!engine || !engine->platform()) {
            GT_LOGW("StorageNotice", "no platform to tell the player about the settings file");
            return;
        }
        const bool load = problem == engine::SettingsStore::Problem::CannotLoad;
        engine->platform()->messageBox(load ? PROGRESS_NOT_LOADED_MESSAGE : PROGRESS_NOT_SAVED_MESSAGE,
                                       load ? PROGRESS_NOT_LOADED_TITLE : PROGRESS_NOT_SAVED_TITLE);
    });
}

} // namespace

void watchSettingsStore(engine::SettingsStore& store) {
    store.setRaiseOnlyKeys([](const std::string& key) { return keys::isPositionKey(key); });
    store.setProblemHandler(showNotice);
}

} // namespace game
