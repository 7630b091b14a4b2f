#include "fuzz/FuzzEngine.h"

#include "engine/backends/headless/HeadlessAudio.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/base/Log.h"
#include "engine/runtime/Engine.h"
#include "game/core/VGame.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzzing {

engine::Engine& sharedEngine() {
    static engine::HeadlessPlatform platform;
    static engine::HeadlessAudio audio;
    static engine::Engine* instance = [] {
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
        auto* created = new engine::Engine();
        std::string dir = std::filesystem::temp_directory_path().string() + "/glyphtrail-fuzz-" +
                          std::to_string(getpid()) + "/";
        std::filesystem::create_directories(dir);
        created->fileUtils().setSearchPaths({GT_ASSET_DIR});
        created->fileUtils().setWritablePath(dir);
        created->settings().load(dir + "settings.json");
        created->setPlatform(&platform);
        created->audio().setBackend(&audio);
        game::VGame::getInstance()->init(2, 0, 1.0f, false);
        return created;
    }();
    return *instance;
}

void tickOnce() { sharedEngine().tick(1.0f / 60.0f); }

} // namespace fuzzing
