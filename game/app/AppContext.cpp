/*
 * Builds the game's shared services and singletons around one engine and takes them down again in
 * a fixed order. The constructor picks the port, navigator and clock and attaches them to a new
 * VGame; launch then creates the application object, which receives the background and foreground
 * changes.
 */
#include "game/app/AppContext.h"

#include "engine/runtime/Engine.h"
#include "game/app/AppDelegate.h"
#include "game/app/SceneNavigator.h"
#include "game/content/GameUtils.h"
#include "game/content/MatrixGenerator.h"
#include "game/content/MatrixLevelMaker.h"
#include "game/core/AppServices.h"
#include "game/core/Navigator.h"
#include "game/core/VGame.h"
#include "game/platform/Port.h"

#include <cstdint>

namespace game {

AppContext::AppContext(engine::Engine& engine) : AppContext(engine, Options{}) {}

AppContext::AppContext(engine::Engine& engine, Options options) : engine_(engine) {
    AppServices services;
    services.engine = &engine_;
    if (options.makePort) ownPort_ = options.makePort(engine_);
    // A port made by makePort wins; options.port is used when there is no factory or it returned
    // null, and stays owned by the caller.
    services.port = ownPort_ ? ownPort_.get() : options.port;
    services.navigator = options.navigator;
    if (!services.navigator) {
        ownNavigator_ = std::make_unique<SceneNavigator>();
        services.navigator = ownNavigator_.get();
    }
    services.clock = std::move(options.clock);
    // Fresh singletons for this context, whatever an earlier one left behind.
    VGame::destroyInstance();
    VGame::getInstance()->attach(std::move(services));
    GameUtils::destroyInstance();
    GameUtils::getInstance();
    MatrixGenerator::destoryInstance();
    MatrixGenerator::getInstance();
    MatrixLevelMaker::destoryInstance();
    MatrixLevelMaker::getInstance();
}

AppContext::~AppContext() {
    // The application object writes pending settings and shuts the audio down.
    app_.reset();
    MatrixLevelMaker::destoryInstance();
    MatrixGenerator::destoryInstance();
    GameUtils::destroyInstance();
    VGame::destroyInstance();
    // The navigator and port go last because VGame was given raw pointers to them.
    ownNavigator_.reset();
    ownPort_.reset();
}

Port* AppContext::port() const {
    return currentPort();
}

Navigator& AppContext::navigator() const {
    return game::navigator();
}

bool AppContext::launch() {
    app_ = std::make_unique<AppDelegate>(engine_);
    return app_->applicationDidFinishLaunching();
}

void AppContext::enterBackground() {
    // Repeated calls, and calls before launch, are dropped, so the application object sees
    // background and foreground strictly in turn.
    if (inBackground_ || !app_) return;
    inBackground_ = true;
    app_->applicationDidEnterBackground();
}

void AppContext::enterForeground() {
    if (!inBackground_ || !app_) return;
    inBackground_ = false;
    app_->applicationWillEnterForeground();
}

std::function<int()> AppContext::clockFrom(int64_t startAt, engine::Engine& engine) {
    engine::Engine* clockEngine = &engine;
    return [startAt, clockEngine] {
        // Engine time is cut to whole seconds before it is added: a start of 1000 and 12.7 elapsed
        // give 1012. The engine is held by pointer and must outlive the returned function.
        return static_cast<int>(startAt + static_cast<int64_t>(clockEngine->getTotalTime()));
    };
}

} // namespace game
