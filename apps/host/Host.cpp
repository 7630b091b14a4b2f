/*
 * Builds the engine and the game from one Launch and takes them down again. start() makes the
 * engine first, because the stored settings, the clock and the app context all need it, and the
 * port comes into being through a factory handed to the context. Log lines and settings writes
 * travel back to the front end through the two callback members.
 */
#include "apps/host/Host.h"

#include "apps/host/LoggingPort.h"
#include "apps/host/PlatformCallbacks.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/EngineSetup.h"
#include "game/app/AppContext.h"
#include "game/core/VGame.h"
#include "game/platform/Handlers.h"
#include "game/platform/Port.h"

namespace host {

Host::Host() = default;

Host::~Host() {
    stop();
}

// When the launch fails, the engine and context stay in place and running() still answers true
// until stop() or the destructor clears them.
bool Host::start(const Launch& launch, std::string& error) {
    // Seeding goes first so that random draws made during set-up already follow the seed.
    if (launch.seed) engine::seedRandom(*launch.seed);
    engine::EngineSetup setup;
    setup.renderer = launch.renderer;
    setup.platform = launch.platform;
    setup.audio = launch.audio;
    setup.frame = launch.frame;
    setup.searchPaths = {launch.assetRoot};
    setup.writablePath = launch.dataDir;
    setup.settingsFile = launch.dataDir + "/settings.json";
    engine_ = engine::makeEngine(setup);
    for (const auto& [key, value] : launch.settings)
        engine_->settings().setBoolForKey(key, value);
    engine_->setReducedMotion(launch.systemReducedMotion);
    engine_->setHighContrast(launch.systemHighContrast);
    // The member is looked up at each flush, so a front end may set or replace it after start().
    engine_->settings().setOnFlushed([this] {
        if (onSettingsFlushed) onSettingsFlushed();
    });

    game::AppContext::Options options;
    const std::string analytics = launch.dataDir + "/analytics.jsonl";
    options.makePort = [this, analytics](engine::Engine& engine) {
        auto port = std::make_unique<LoggingPort>(engine, analytics);
        port->onRecord = [this](const std::string& line) {
            if (onAnalyticsLine) onAnalyticsLine(line);
        };
        // The raw pointer is taken before the move below empties the unique_ptr.
        port_ = port.get();
        return std::unique_ptr<game::Port>(std::move(port));
    };
    if (launch.clock) options.clock = game::AppContext::clockFrom(*launch.clock, *engine_);
    context_ = std::make_unique<game::AppContext>(*engine_, std::move(options));
    if (!context_->launch()) {
        error = "the game did not start";
        return false;
    }
    return true;
}

bool Host::saveNow() {
    if (!engine_) return true;
    if (game::VGame::hasInstance()) game::VGame::getInstance()->flushNow();
    engine::SettingsStore& store = engine_->settings();
    // Writes under way must end first, so that isDirty() reflects their outcome.
    store.waitForWrites();
    // One more try of a save that failed during the run (flushNow's own may have been the first).
    if (store.isDirty()) {
        store.flush();
        store.waitForWrites();
    }
    if (!store.isDirty()) return true;
    GT_LOGE("host", "the last changes could not be saved to %s; they are lost", store.path().c_str());
    return false;
}

void Host::stop() {
    // The context writes pending settings and goes before the engine it uses.
    context_.reset();
    // The port died with the context, so the pointer must not outlive it.
    port_ = nullptr;
    engine_.reset();
}

void Host::enterBackground() {
    if (context_) context_->enterBackground();
}

void Host::enterForeground() {
    if (context_) context_->enterForeground();
}

bool Host::inBackground() const {
    return context_ && context_->inBackground();
}

bool Host::platformCallback(const std::vector<std::string>& args) {
    return runPlatformCallback(args);
}

void Host::deepLink(const std::string& link) {
    game::handleDDNADeepLink(link.c_str());
}

} // namespace host
