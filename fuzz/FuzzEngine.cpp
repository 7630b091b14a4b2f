#include "fuzz/FuzzEngine.h"

#include "engine/base/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/EngineSetup.h"
#include "game/app/AppContext.h"
#include "game/core/VGame.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzzing {

namespace {

// Set up once per process; returns the directory the players' files go to.
const std::string& processSetup() {
    static const std::string dir = [] {
        // Thousands of rejected inputs would each log a line: keep the output to real problems.
        engine::setLogLevel(engine::LogLevel::Error);
        engine::setLogSink([](engine::LogLevel, const std::string&, const std::string&) {});
        // Remote parameters can name an image to download: send every request to a closed loopback port so
        // a fuzzed address never reaches the network.
        setenv("http_proxy", "http://127.0.0.1:9", 1);
        setenv("https_proxy", "http://127.0.0.1:9", 1);
        setenv("ALL_PROXY", "http://127.0.0.1:9", 1);
        unsetenv("no_proxy");
        unsetenv("NO_PROXY");
        std::string made = std::filesystem::temp_directory_path().string() + "/glyphtrail-fuzz-" +
                           std::to_string(getpid()) + "/";
        std::filesystem::create_directories(made);
        return made;
    }();
    return dir;
}

} // namespace

FuzzGame::FuzzGame() {
    const std::string& dir = processSetup();
    // Each input starts from no saved settings.
    std::error_code ignored;
    std::filesystem::remove(dir + "settings.json", ignored);
    engine::EngineSetup setup;
    setup.platform = &platform_;
    setup.audio = &audio_;
    setup.searchPaths = {GT_ASSET_DIR};
    setup.writablePath = dir;
    setup.settingsFile = dir + "settings.json";
    engine_ = engine::makeEngine(setup);
    context_ = std::make_unique<game::AppContext>(*engine_);
    game::VGame::getInstance()->init(2, 0, 1.0f, false);
}

FuzzGame::~FuzzGame() {
    context_.reset();
    engine_.reset();
}

void FuzzGame::tickOnce() {
    engine_->tick(1.0f / 60.0f);
}

} // namespace fuzzing
