#pragma once
// A fresh headless engine and game context for each fuzzing input, so no input sees what an earlier
// one left behind (settings, the game context, scenes). What the whole process shares is set once:
// quiet logging, a closed proxy for every request, and the directory the players' files go to.
#include "engine/backends/headless/HeadlessAudio.h"
#include "engine/backends/headless/HeadlessPlatform.h"

#include <memory>

namespace engine {
class Engine;
}

namespace game {
class AppContext;
}

namespace fuzzing {

class FuzzGame {
public:
    FuzzGame();
    ~FuzzGame();
    FuzzGame(const FuzzGame&) = delete;
    FuzzGame& operator=(const FuzzGame&) = delete;

    engine::Engine& engine() { return *engine_; }
    // Runs one frame so queued work and scene changes happen.
    void tickOnce();

private:
    engine::HeadlessPlatform platform_;
    engine::HeadlessAudio audio_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<game::AppContext> context_;
};

} // namespace fuzzing
