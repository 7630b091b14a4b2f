#include "apps/host/Host.h"

#include "apps/host/LoggingPort.h"
#include "apps/host/PlatformCallbacks.h"
#include "engine/base/Random.h"
#include "engine/runtime/Engine.h"
#include "game/app/AppDelegate.h"
#include "game/core/VGame.h"
#include "game/platform/Handlers.h"
#include "game/platform/Port.h"

namespace host {

Host::Host() = default;

Host::~Host() {
    stop();
}

bool Host::start(const Launch& launch, std::string& error) {
    if (launch.seed) engine::seedRandom(*launch.seed);
    engine_ = std::make_unique<engine::Engine>();
    engine_->fileUtils().setSearchPaths({launch.assetRoot});
    engine_->fileUtils().setWritablePath(launch.dataDir);
    engine_->settings().load(launch.dataDir + "/settings.json");
    for (const auto& [key, value] : launch.settings)
        engine_->settings().setBoolForKey(key, value);
    engine_->setReducedMotion(launch.systemReducedMotion);
    engine_->setHighContrast(launch.systemHighContrast);
    engine_->settings().setOnFlushed([this] {
        if (onSettingsFlushed) onSettingsFlushed();
    });
    engine_->setRenderer(launch.renderer);
    engine_->setPlatform(launch.platform);
    engine_->setFrameSize(launch.frame);
    engine_->audio().setBackend(launch.audio);

    port_ = std::make_unique<LoggingPort>(*engine_, launch.dataDir + "/analytics.jsonl");
    port_->onRecord = [this](const std::string& line) {
        if (onAnalyticsLine) onAnalyticsLine(line);
    };
    game::installPort(port_.get());

    if (launch.clock) {
        const int64_t startAt = *launch.clock;
        engine::Engine* clockEngine = engine_.get();
        game::VGame::setTimeSource([startAt, clockEngine] {
            return static_cast<int>(startAt + static_cast<int64_t>(clockEngine->getTotalTime()));
        });
    }
    app_ = std::make_unique<game::AppDelegate>();
    app_->initGLContextAttrs();
    if (!app_->applicationDidFinishLaunching()) {
        error = "the game did not start";
        return false;
    }
    return true;
}

void Host::stop() {
    // The application object writes pending settings; the game context goes before the engine it uses.
    app_.reset();
    if (!engine_) return;
    game::VGame::destroyInstance();
    game::VGame::setTimeSource({});
    game::installPort(nullptr);
    port_.reset();
    engine_.reset();
    inBackground_ = false;
}

void Host::enterBackground() {
    if (inBackground_ || !app_) return;
    inBackground_ = true;
    app_->applicationDidEnterBackground();
}

void Host::enterForeground() {
    if (!inBackground_ || !app_) return;
    inBackground_ = false;
    app_->applicationWillEnterForeground();
}

bool Host::platformCallback(const std::vector<std::string>& args) {
    return runPlatformCallback(args);
}

void Host::deepLink(const std::string& link) {
    game::handleDDNADeepLink(link.c_str());
}

} // namespace host
