#include "game/scenes/SplashScene.h"

#include "game/content/CategoryPictures.h"
#include "game/core/AppServices.h"
#include "game/core/AssetCatalog.h"
#include "game/core/Navigator.h"
#include "game/core/SettingsKeys.h"
#include "game/core/VGame.h"
#include "game/platform/AnalyticsParams.h"
#include "game/platform/DeepLinks.h"
#include "game/platform/PC.h"

#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include <cmath>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace game {

namespace {

const char* const TAG = "SplashScene";
const char* const HAND_OVER_KEY = "handleGameLoad";
const char* const SOUND_PRELOAD_KEY = "preloadNextSound";
const char* const HAND_OVER_AGAIN_KEY = "handleGameLoadAgain";
// Seconds between two looks at art still arriving (only the browser's art arrives after the launch).
constexpr float ARRIVAL_CHECK_SECONDS = 0.1f;
const char* const AVATAR_DIRECTORY = "avatars/";

constexpr int COHORT_MIN = 1;
constexpr int COHORT_MAX = 10;
// Degrees per turn step, and the seconds each gear takes for one step.
constexpr float GEAR_STEP_DEGREES = 45.0f;
constexpr float BIG_GEAR_STEP_SECONDS = 1.0f;
constexpr float SMALL_GEAR_STEP_SECONDS = 0.8f;

// The board's tutorial picture and the first puzzle's.
constexpr std::string_view TUTORIAL_PICTURES[] = {"tut1.png", "tut2.png"};

// The splash's own sheet (its logo and gears), shown nowhere else: the first the asset catalog lists.
std::string splashSheet() {
    return sheetFile(spriteSheets().front());
}

// The settings of the engine that runs the node.
engine::SettingsStore* settingsStore(const engine::Node* node) {
    engine::Engine* running = engine::Engine::of(node);
    return running ? &running->settings() : nullptr;
}

void flushSettingsNow() {
    if (VGame* game = VGame::getInstance()) game->flushNow();
}

// The sheets of the other screens (their pictures are in the cache by now, or are decoded here).
void addSheets() {
    engine::Engine* running = appEngine();
    if (!running) return;
    for (const char* sheet : spriteSheets().subspan(1)) {
        const std::string file = sheetFile(sheet);
        if (!running->spriteFrameCache().isSpriteFramesWithFileLoaded(file))
            running->spriteFrameCache().addSpriteFramesWithFile(file);
    }
}

engine::Action* turnForever(float stepSeconds) {
    return engine::RepeatForever::create(engine::RotateBy::create(stepSeconds, GEAR_STEP_DEGREES));
}

} // namespace

engine::Scene* SplashScene::createScene() {
    return engine::Scene::createWithRoot(engine::createAutoreleased<SplashScene>());
}

bool SplashScene::init() {
    if (!initWithColor(engine::Color4B(224, 12, 12, 255))) return false;
    // Until the hand-over, a statistics link waits (its answer to "AppLaunch" may carry one).
    if (VGame* game = VGame::getInstance()) game->setStartUpOver(false);
    PCEngagementWithDecisionPoint("AppLaunch", "");
    trackFirstStart();
    buildLayout();
    preloadTexturesAndSheets();
    // The sounds decode one a frame while the splash shows: the first frame waits for none of them
    // (together they cost tens of milliseconds). The hand-over takes whatever is left.
    schedule([this](float) { preloadNextSound(); }, 0, SOUND_PRELOAD_KEY);
    ensureAvatarDirectory();
    updateDayStreak();
    flushSettingsNow();
    scheduleOnce([this](float) { handleGameLoad(); }, HAND_OVER_DELAY, HAND_OVER_KEY);
    return true;
}

void SplashScene::onExit() {
    engine::ColorLayer::onExit();
    if (engine::Engine* running = engine::Engine::of(this))
        running->spriteFrameCache().removeSpriteFramesFromFile(splashSheet());
}

void SplashScene::trackFirstStart() {
    engine::SettingsStore* store = settingsStore(this);
    if (!store || keys::read(*store, keys::NEW_PLAYER_EVENT_TRACKED)) return;
    // The flag is stored before the event goes out, so the event is sent once even if the call fails.
    keys::write(*store, keys::NEW_PLAYER_EVENT_TRACKED, true);
    flushSettingsNow();
    const std::string country = PCGetCountryCode();
    const int cohort = engine::randomInt(COHORT_MIN, COHORT_MAX);
    PCTrackEventDDNA("newPlayer", newPlayerParams(cohort, country));
}

void SplashScene::buildLayout() {
    engine::Engine* running = engine::Engine::of(this);
    if (!running) return;
    running->spriteFrameCache().addSpriteFramesWithFile(splashSheet());
    const engine::Size visible = running->getVisibleSize();

    engine::Sprite* logo = engine::Sprite::createWithSpriteFrameName("brisklark.png");
    if (logo) {
        logo->setPosition(visible.width * 0.5f, visible.height * 0.5f);
        addChild(logo);
    }
    engine::Sprite* brain = engine::Sprite::createWithSpriteFrameName("brain.png");
    if (!brain) return;
    const float logoHeight = logo ? logo->getContentSize().height : 0.0f;
    brain->setPosition(visible.width * 0.5f, std::trunc(logoHeight * 1.5f + visible.height * 0.5f));
    addChild(brain);

    const engine::Size brainSize = brain->getContentSize();
    if (engine::Sprite* bigGear = engine::Sprite::createWithSpriteFrameName("big-gear.png")) {
        bigGear->setPosition(brainSize.width * 0.75f, brainSize.height * 0.3f);
        brain->addChild(bigGear);
        bigGear->runAction(turnForever(BIG_GEAR_STEP_SECONDS));
    }
    if (engine::Sprite* smallGear = engine::Sprite::createWithSpriteFrameName("small-gear.png")) {
        smallGear->setPosition(brainSize.width * 0.65f, brainSize.height * 0.625f);
        brain->addChild(smallGear);
        smallGear->runAction(turnForever(SMALL_GEAR_STEP_SECONDS));
    }
}

void SplashScene::preloadTexturesAndSheets() {
    engine::Engine* running = appEngine();
    if (!running) return;
    // A missing file is reported by the cache; the splash goes on without it.
    // A returning player has seen the tutorials: their pictures are left on disk (loaded if ever shown).
    engine::SettingsStore* store = &running->settings();
    std::vector<std::string> images;
    for (const char* texture : splashTextures()) {
        const std::string_view name = texture;
        if (store && name == TUTORIAL_PICTURES[0] && keys::read(*store, keys::TUT1_SHOWN)) continue;
        if (store && name == TUTORIAL_PICTURES[1] && keys::read(*store, keys::TUT2_SHOWN)) continue;
        images.emplace_back(texture);
    }
    const VGame* game = VGame::getInstance();
    for (const char* page : splashFontPages(game && game->isHD()))
        images.emplace_back(page);
    // The sheets after the splash's own.
    const auto sheets = spriteSheets().subspan(1);
    for (const char* sheet : sheets)
        images.push_back(sheetPicture(sheet));
    // The first frame needs only the splash's own sheet: the rest decode on worker threads while the
    // splash shows, join the cache a few a frame, and their sheets are read once they are all in. The
    // hand-over waits for whatever is still on its way.
    running->textureCache().addImagesAsync(images, [] { addSheets(); });
    // The board's icons decode while the splash shows.
    preloadCategoryPictures();
}

void SplashScene::preloadSounds() {
    engine::Engine* running = appEngine();
    if (!running) return;
    // The asset catalog lists every sound the game plays, in preload order.
    for (const char* sound : soundFiles())
        running->audio().preloadEffect(sound);
}

bool SplashScene::preloadNextSound() {
    engine::Engine* running = engine::Engine::of(this);
    const auto sounds = soundFiles();
    if (!running || soundsPreloaded_ >= sounds.size()) {
        unschedule(SOUND_PRELOAD_KEY);
        return false;
    }
    running->audio().preloadEffect(sounds[soundsPreloaded_++]);
    return true;
}

void SplashScene::ensureAvatarDirectory() {
    engine::Engine* running = appEngine();
    if (!running) return;
    const std::string directory = running->fileUtils().getWritablePath() + AVATAR_DIRECTORY;
    if (running->fileUtils().isDirectoryExist(directory)) return;
    if (!running->fileUtils().createDirectory(directory))
        GT_LOGE(TAG, "could not create %s", directory.c_str());
}

void SplashScene::updateDayStreak() {
    engine::SettingsStore* store = settingsStore(this);
    if (!store) return;
    const int now = VGame::getCurrentTimeInSec();
    const int last = keys::read(*store, keys::LAST_APP_OPENED_TIME);
    if (last == 0) {
        keys::write(*store, keys::LAST_APP_OPENED_TIME, now);
        keys::increment(*store, keys::APP_OPENED_CONSECUTIVE_DAYS);
        return;
    }
    // In 64 bits: the difference of two 32-bit times may not fit in 32.
    const long long elapsed = static_cast<long long>(now) - static_cast<long long>(last);
    if (elapsed >= ONE_DAY && elapsed < TWO_DAYS) {
        keys::increment(*store, keys::APP_OPENED_CONSECUTIVE_DAYS);
        const int days = keys::read(*store, keys::APP_OPENED_CONSECUTIVE_DAYS);
        keys::write(*store, keys::LAST_APP_OPENED_TIME, now);
        if (days == STREAK_FOR_ACHIEVEMENT) PCCompleteAchievement(STREAK_ACHIEVEMENT_ID);
    } else if (elapsed >= TWO_DAYS) {
        // A day was missed: this start does not count; the next one begins a new streak.
        keys::write(*store, keys::LAST_APP_OPENED_TIME, 0);
        keys::write(*store, keys::APP_OPENED_CONSECUTIVE_DAYS, 0);
    }
    // Less than a day, or a clock set back: nothing changes.
}

void SplashScene::handleGameLoad() {
    engine::Engine* running = engine::Engine::of(this);
    VGame* game = VGame::getInstance();
    if (!running || !game) return;
    // In the browser the pictures may still be downloading on a slow line: the splash stays until they
    // are in (elsewhere nothing is ever awaited).
    if (running->textureCache().isAwaitingFiles()) {
        scheduleOnce([this](float) { handleGameLoad(); }, ARRIVAL_CHECK_SECONDS, HAND_OVER_AGAIN_KEY);
        return;
    }
    // Everything the next screens show is in the cache before they are made, and every sound is in.
    running->textureCache().adoptDecoded(true);
    addSheets();
    while (preloadNextSound()) {
    }

    engine::SettingsStore* store = settingsStore(this);
    const bool consentRequested = game->getConsentPromptPending() == 1;
    const bool termsDue = store && keys::read(*store, keys::SHOW_TERMS);
    if (consentRequested || termsDue) {
        game->setConsentPromptPending(0);
        if (navigator().showTerms(false, SceneChange::replace())) return;
        // Without a terms page the player would stay on the splash for good; the board follows, and
        // "show_terms" stays set so the next start tries again.
        GT_LOGE(TAG, "the terms page could not be opened; going to the category board");
    }
    game->setGameLoaded(1);
    // A statistics link that came during the splash leads there instead of the board; the navigator logs
    // when the board cannot be opened.
    if (followPendingDeepLink()) return;
    navigator().showHome(SceneChange::replace());
}

} // namespace game
