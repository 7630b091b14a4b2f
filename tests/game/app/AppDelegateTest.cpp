/*
 * Launches the app delegate on a headless engine, sends it to the background and back, and
 * destroys it, checking what it leaves in the engine, the VGame singleton, the audio and the
 * settings store. A test first calls makeApp, which builds the app, the context and the delegate
 * in that order, then sets up the port or the frame's conditions, and only then launches. Later
 * steps rely on that launch having succeeded, so it is asserted. Results are read back from the
 * engine and from VGame, not from the delegate.
 */
#include "game/app/AppDelegate.h"

#include "game/app/AppContext.h"

#include "game/app/SceneNavigator.h"
#include "game/core/Navigator.h"
#include "game/core/VGame.h"
#include "game/platform/Port.h"
#include "tests/support/HeadlessApp.h"
#include "tests/support/RecordingPort.h"
#include "tests/support/TestContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using game::VGame;
using testing_support::HeadlessApp;

// The resolution order as directory names (the file lookup may keep them with a trailing '/').
std::vector<std::string> resolutionOrder(engine::Engine& e) {
    std::vector<std::string> names;
    // Each entry is taken by value, so trimming it leaves the engine's own list as it was.
    for (std::string entry : e.fileUtils().getSearchResolutionsOrder()) {
        while (!entry.empty() && entry.back() == '/')
            entry.pop_back();
        names.push_back(entry);
    }
    return names;
}

class AppDelegateTest : public testing::Test {
protected:
    // The delegate and the context were both built on the engine inside app, so they go first,
    // while that engine still exists.
    ~AppDelegateTest() override {
        delegate.reset();
        context.reset();
    }
    // A frame of this many pixels, with the launch's own choices undone first, and a fresh app context.
    HeadlessApp& makeApp(engine::Size frame) {
        app = std::make_unique<HeadlessApp>(frame);
        // An empty order and a factor of 0.5 match none of the values expected below, so the
        // launch checks pass only if the launch itself sets both.
        app->engine().fileUtils().setSearchResolutionsOrder({});
        app->engine().setContentScaleFactor(0.5f);
        context = std::make_unique<testing_support::TestContext>(app->engine(), &port);
        delegate = std::make_unique<game::AppDelegate>(app->engine());
        return *app;
    }

    // Declared before the context, which is given its address, so the port is destroyed after it.
    testing_support::RecordingPort port;
    std::unique_ptr<HeadlessApp> app;
    std::unique_ptr<testing_support::TestContext> context;
    std::unique_ptr<game::AppDelegate> delegate;
};

TEST_F(AppDelegateTest, LaunchOnATallHdFrame) {
    HeadlessApp& headless = makeApp({1080, 1920});
    // Set before the launch, because the launch is what reads the code; getOS is then expected to
    // give the same 1.
    port.platformCode = 1;
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());

    engine::Engine& e = headless.engine();
    EXPECT_FLOAT_EQ(e.getDesignResolutionSize().width, 800.0f);
    // The width is held at 800 and the height follows the frame: 800 * 1920 / 1080 is about
    // 1422.22.
    EXPECT_NEAR(e.getDesignResolutionSize().height, 800.0f * 1920.0f / 1080.0f, 0.01f);
    EXPECT_FLOAT_EQ(e.getContentScaleFactor(), 2.0f);
    EXPECT_EQ(resolutionOrder(e), std::vector<std::string>{"w1600"});

    VGame* game = VGame::getInstance();
    EXPECT_EQ(game->getOS(), 1);
    EXPECT_EQ(game->getScreenType(), 1);
    EXPECT_FLOAT_EQ(game->getScale(), 1.0f);
    EXPECT_TRUE(game->isHD());
    EXPECT_EQ(game->getMediumFont(), "bmfonts/font-96.fnt");
    EXPECT_EQ(game->getCurrentSessionCount(), 1);
    EXPECT_EQ(port.methods().front(), "getOS");

    // One step runs before the running scene is looked at; the launch alone is not expected to
    // have put it in place.
    headless.step();
    EXPECT_NE(e.getRunningScene(), nullptr);
    EXPECT_NE(dynamic_cast<game::SceneNavigator*>(&game::navigator()), nullptr);
}

TEST_F(AppDelegateTest, LaunchOnAStandardSquareFrameWithoutAPlatform) {
    HeadlessApp& headless = makeApp({800, 1200});
    // Comes after makeApp, which passes the recording port to the context, and before the launch,
    // so that the launch finds no port. The expected OS code is then 2.
    game::installPort(nullptr);
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    EXPECT_EQ(headless.engine().getDesignResolutionSize(), engine::Size(800, 1200));
    EXPECT_FLOAT_EQ(headless.engine().getContentScaleFactor(), 1.0f);
    EXPECT_EQ(resolutionOrder(headless.engine()), std::vector<std::string>{"w800"});
    VGame* game = VGame::getInstance();
    EXPECT_EQ(game->getOS(), 2);
    EXPECT_EQ(game->getScreenType(), 3);
    EXPECT_FLOAT_EQ(game->getScale(), 0.9f);
    EXPECT_FALSE(game->isHD());
    EXPECT_EQ(game->getSmallFont(), "bmfonts/font-24.fnt");
}

TEST_F(AppDelegateTest, LaunchOnALandscapeFrame) {
    HeadlessApp& headless = makeApp({1920, 1080});
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    // Keeping the frame's ratio would give a height of 800 * 1080 / 1920 = 450; a landscape frame
    // is expected to get 1064 instead.
    EXPECT_EQ(headless.engine().getDesignResolutionSize(), engine::Size(800, 1064));
    EXPECT_EQ(VGame::getInstance()->getScreenType(), 4);
}

TEST_F(AppDelegateTest, BackgroundStopsTheLoopPausesAudioAndFlushesAtOnce) {
    HeadlessApp& headless = makeApp({800, 1200});
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    headless.advance(2.5f);
    VGame::getInstance()->setSoundEnabled(false); // waits for the deferred flush
    // Counted after the setting changed, so the one extra flush below can only come from entering
    // the background.
    const int before = headless.engine().settings().flushCount();

    delegate->applicationDidEnterBackground();
    EXPECT_FALSE(headless.engine().isAnimating());
    EXPECT_TRUE(headless.audio().isPaused());
    EXPECT_EQ(headless.engine().settings().flushCount(), before + 1);
    EXPECT_FALSE(headless.engine().settings().isDirty());

    delegate->applicationWillEnterForeground();
    EXPECT_TRUE(headless.engine().isAnimating());
    EXPECT_FALSE(headless.audio().isPaused());
    EXPECT_EQ(headless.audio().resumeCount(), 1);
}

// The app may be killed once it is in the background: a write on a slow disk lands before it goes.
TEST_F(AppDelegateTest, BackgroundWaitsForTheSettingsWriterOnASlowDisk) {
    HeadlessApp& headless = makeApp({800, 1200});
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    engine::SettingsStore& store = headless.engine().settings();
    store.setBackgroundWrites(true);
    headless.advance(2.5f);
    // The hold is in place before the position changes, so the write cannot finish early and the
    // delegate has to see it through.
    store.holdWritesForTest(true);
    VGame::getInstance()->setPosition("animals", 5);
    const int before = store.flushCount();

    delegate->applicationDidEnterBackground();
    EXPECT_EQ(store.flushCount(), before + 1);
    EXPECT_FALSE(store.isWriting());
    // A second store reads the file afresh, which shows that the value reached the disk and not
    // just the first store's memory.
    engine::SettingsStore reread;
    reread.load(store.path());
    EXPECT_EQ(reread.getIntegerForKey("animals_pos"), 5);
}

TEST_F(AppDelegateTest, EndingTheAppWritesPendingSettingsAndShutsAudioDown) {
    HeadlessApp& headless = makeApp({800, 1200});
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    VGame::getInstance()->setPosition("animals", 4);
    // Without a pending change, the clean store after the reset would prove nothing.
    ASSERT_TRUE(headless.engine().settings().isDirty());

    // Destroying the delegate stands for the end of the app. The engine and the audio belong to
    // the headless app, so they can still be asked afterwards.
    delegate.reset();
    EXPECT_FALSE(headless.engine().settings().isDirty());
    EXPECT_TRUE(headless.audio().isShutDown());

    // Loading from the store's own path replaces what is in memory, so the 4 must come from the
    // file.
    headless.engine().settings().load(headless.engine().settings().path());
    EXPECT_EQ(headless.engine().settings().getIntegerForKey("animals_pos"), 4);
}

} // namespace
