/*
 * Builds a headless game around one engine and drives it by hand, one fixed tick at a time. The
 * constructor makes a temporary directory, hands the engine pointers to the renderer, platform and
 * audio members, applies the screen profile, then creates the context and starts the VGame. The
 * order matters, because the preload reads asset lists that depend on the VGame and finds files
 * through the search order set from the profile. After that a caller shows a scene, sends touches
 * and advances time. The destructor takes things down in reverse.
 */
#include "bench/support/BenchApp.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/EngineSetup.h"
#include "game/app/AppContext.h"
#include "game/core/AssetCatalog.h"
#include "game/core/ScreenProfile.h"
#include "game/core/SettingsKeys.h"
#include "game/core/VGame.h"
#include "game/platform/Port.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace bench {

namespace {

// A platform layer that has every method and does nothing, so no call logs an error line.
class SilentPort : public game::Port {
public:
    // The two queries fill their out-parameters with constants, so what the game sees does not
    // depend on the host machine.
    bool getOS(int& platformCode) override {
        platformCode = 1;
        return true;
    }
    bool getCountryCode(std::string& countryCode) override {
        countryCode = "US";
        return true;
    }
    bool trackEvent(const std::string&, const std::string&) override { return true; }
    bool trackEventDDNA(const std::string&, const std::string&) override { return true; }
    bool engagementWithDecisionPoint(const std::string&, const std::string&) override { return true; }
    bool trackCMShown() override { return true; }
    bool trackCMButtonClick(const std::string&) override { return true; }
    bool watchRewardVideo(const std::string&) override { return true; }
    bool connectFB() override { return true; }
    bool inviteFBFriends() override { return true; }
    bool shareFB() override { return true; }
    bool shareEmail() override { return true; }
    bool moreApps() override { return true; }
    bool onRateApp() override { return true; }
    bool showAchievements() override { return true; }
    bool completeAchievement(int) override { return true; }
    bool notifyConsent(int) override { return true; }
    bool requestUserData() override { return true; }
};

// mkdtemp writes the chosen name over the X's, so the pattern has to be a local array and not a
// pointer to a literal. An empty result means no directory was made, and the destructor then
// removes nothing.
std::string makeWritableDir() {
    char pattern[] = "/tmp/glyphtrail-bench-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return made ? std::string(made) + "/" : std::string();
}

} // namespace

// The environment variable is read at run time and wins over the path compiled in through the
// macro of the same name. A variable that is set but empty still counts as set.
std::string BenchApp::assetDir() {
    if (const char* dir = std::getenv("GT_ASSET_DIR")) return dir;
    return GT_ASSET_DIR;
}

BenchApp::BenchApp(engine::Size frame) : BenchApp(frame, nullptr, true) {}

BenchApp::BenchApp(engine::Size frame, engine::Renderer* renderer, bool preload)
    : platform_(frame), writable_(makeWritableDir()) {
    engine::setLogLevel(engine::LogLevel::Warning);
    engine::seedRandom(20240601);
    renderer_.setRecording(false);
    engine::EngineSetup setup;
    // The engine gets plain pointers to members of this object. They are declared before engine_,
    // so they exist before it is made and outlive it.
    setup.renderer = renderer ? renderer : &renderer_;
    setup.platform = &platform_;
    setup.audio = &audio_;
    setup.frame = frame;
    setup.searchPaths = {assetDir()};
    setup.writablePath = writable_;
    setup.settingsFile = writable_ + "settings.json";
    engine_ = engine::makeEngine(setup);
    engine::Engine& e = *engine_;
    // Scale, design size and resource directory come from one profile, so they have to change
    // together.
    const game::ScreenProfile profile = game::selectScreenProfileForFrame(frame.width, frame.height);
    e.setContentScaleFactor(profile.contentScaleFactor);
    e.setDesignResolutionSize(profile.designWidth, profile.designHeight);
    e.fileUtils().setSearchResolutionsOrder({profile.resolutionDirectory});
    // Scenes open their next scene through the context's navigator, as after the launch.
    game::AppContext::Options options;
    options.makePort = [](engine::Engine&) {
        return std::unique_ptr<game::Port>(std::make_unique<SilentPort>());
    };
    context_ = std::make_unique<game::AppContext>(e, std::move(options));
    // Must run before the preload, which asks the VGame whether it is HD to choose the font pages.
    game::VGame::getInstance()->init(1, profile.screenType, profile.scale, profile.hd);
    if (preload) preloadLikeSplash();
}

// The context was built on a reference to the engine, so it goes first. The directory goes last,
// once the objects that were given paths in it are gone. The error code overload keeps a failed
// removal from throwing out of the destructor.
BenchApp::~BenchApp() {
    context_.reset();
    engine_.reset();
    if (!writable_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(writable_, ignored);
    }
}

void BenchApp::preloadLikeSplash() {
    engine::Engine& e = *engine_;
    // What the splash scene loads before the first frame, from the asset catalog's lists.
    for (const char* texture : game::splashTextures())
        e.textureCache().addImage(texture);
    for (const char* page : game::splashFontPages(game::VGame::getInstance()->isHD()))
        e.textureCache().addImage(page);
    for (const char* sheet : game::spriteSheets())
        e.spriteFrameCache().addSpriteFramesWithFile(game::sheetFile(sheet));
}

void BenchApp::markTutorialsSeen() {
    engine::SettingsStore& store = engine_->settings();
    // The stored flags and the flag on the live VGame are separate state, so both are set here.
    game::keys::write(store, game::keys::TUT1_SHOWN, true);
    game::keys::write(store, game::keys::TUT2_SHOWN, true);
    game::VGame::getInstance()->setHelped(true);
}

void BenchApp::advance(float seconds) {
    // Rounds to the nearest tick, so a quotient a hair below a whole number does not lose one: 0.5
    // s gives 30 ticks, and 0.004 s gives none.
    const long frames = std::lround(seconds / FRAME);
    for (long i = 0; i < frames; ++i)
        step();
}

// Only the first scene starts the engine's scene run; later ones replace the running scene. A null
// scene returns without a tick, so time does not move.
void BenchApp::show(engine::Scene* scene) {
    if (!scene) return;
    if (engine_->getRunningScene())
        engine_->replaceScene(scene);
    else
        engine_->runWithScene(scene);
    step();
}

std::vector<engine::Vec2> dragPoints(engine::Vec2 from, engine::Vec2 to, float stepPoints) {
    // Rounding up keeps each step within stepPoints: 100 points at 16 is 6.25, so 7 steps of about
    // 14.3 and 8 points. The minimum of 1 avoids dividing by zero when both ends are equal, which
    // gives the same point twice. stepPoints must be above 0.
    const int steps = std::max(1, static_cast<int>(std::ceil(from.distance(to) / stepPoints)));
    std::vector<engine::Vec2> points;
    for (int i = 0; i <= steps; ++i)
        points.push_back(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    return points;
}

} // namespace bench
