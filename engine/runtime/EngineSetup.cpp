/*
 * Makes an engine and passes it the setup's backends, frame and paths, with the settings file
 * loaded last.
 */
#include "engine/runtime/EngineSetup.h"

#include "engine/runtime/Engine.h"

namespace engine {

std::unique_ptr<Engine> makeEngine(const EngineSetup& setup) {
    auto made = std::make_unique<Engine>();
    made->setRenderer(setup.renderer);
    made->setPlatform(setup.platform);
    made->audio().setBackend(setup.audio);
    made->setFrameSize(setup.frame);
    made->fileUtils().setSearchPaths(setup.searchPaths);
    // An empty path skips the call, leaving the engine's own state as constructed.
    if (!setup.writablePath.empty()) made->fileUtils().setWritablePath(setup.writablePath);
    if (!setup.settingsFile.empty()) made->settings().load(setup.settingsFile);
    return made;
}

} // namespace engine
