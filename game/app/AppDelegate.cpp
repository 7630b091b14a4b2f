#include "game/app/AppDelegate.h"

#include "engine/base/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Scene.h"
#include "game/core/ScreenProfile.h"
#include "game/core/SettingsKeys.h"
#include "game/core/VGame.h"
#include "game/platform/PC.h"
#include "game/scenes/SplashScene.h"

#include <string>
#include <vector>

namespace game {

namespace {
constexpr const char* LOG_TAG = "AppDelegate";
} // namespace

AppDelegate::AppDelegate(engine::Engine& engine) : engine::Application(engine) {}

AppDelegate::~AppDelegate() {
    if (VGame::hasInstance()) VGame::getInstance()->flushNow();
    engine().audio().end();
}

bool AppDelegate::applicationDidFinishLaunching() {
    // The front end has made the engine and its view (window or off-screen surface) before launching.
    engine::Engine* running = &engine();
    const engine::Size frame = running->getFrameSize();
    const ScreenProfile profile = selectScreenProfileForFrame(frame.width, frame.height);

    const std::vector<std::string> resolutionOrder{profile.resolutionDirectory};
    running->setContentScaleFactor(profile.contentScaleFactor);

    const int platformCode = PCGetPlatform();

    running->setDesignResolutionSize(profile.designWidth, profile.designHeight);
    VGame* game = VGame::getInstance();
    if (!game) {
        GT_LOGE(LOG_TAG, "could not create the game context");
        return false;
    }
    game->init(platformCode, profile.screenType, profile.scale, profile.hd);

    running->fileUtils().setSearchResolutionsOrder(resolutionOrder);

    // The system's preference (set by the front end) or the player's stored choice.
    if (keys::read(running->settings(), keys::REDUCED_MOTION)) running->setReducedMotion(true);
    if (keys::read(running->settings(), keys::HIGH_CONTRAST)) running->setHighContrast(true);
    focus.install(running->eventDispatcher());
    engine::Scene* splash = SplashScene::createScene();
    if (!splash) {
        GT_LOGE(LOG_TAG, "could not create the splash scene");
        return false;
    }
    running->runWithScene(splash);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Engine* running = &engine();
    running->stopAnimation();
    running->audio().pauseAll();
    // The frame loop is stopped, so a deferred flush would not fire before the app may be killed; and
    // the app may be killed once it is in the background, so the write lands before this returns.
    if (VGame::hasInstance()) VGame::getInstance()->flushNow();
    running->settings().waitForWrites();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Engine* running = &engine();
    running->startAnimation();
    running->audio().resumeAll();
}

} // namespace game
