// The app context: what it installs and creates on an engine, that each context starts from fresh
// singletons, and that taking it down puts back what was there and writes pending settings.
#include "game/app/AppContext.h"
#include "game/core/AppServices.h"

#include "game/app/SceneNavigator.h"
#include "game/content/MatrixGenerator.h"
#include "game/content/MatrixLevelMaker.h"
#include "game/core/Navigator.h"
#include "game/core/VGame.h"
#include "game/platform/Port.h"
#include "tests/support/HeadlessApp.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingNavigator.h"
#include "tests/support/RecordingPort.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using game::AppContext;
using game::VGame;
using testing_support::HeadlessApp;

// The context lives in an inner block, so that the second half can look at the globals after it is
// gone. Inside, they must lead to the port, clock and navigator of this context; outside, to none
// of them.
TEST(AppContextTest, HandsItsPortNavigatorAndClockToTheGameAndTakesThemAlongWhenItGoes) {
    HeadlessApp app;
    testing_support::RecordingPort* made = nullptr;
    {
        AppContext::Options options;
        options.makePort = [&made](engine::Engine&) {
            auto port = std::make_unique<testing_support::RecordingPort>();
            // Noted before ownership moves on, so the test can compare addresses later. The
            // pointer must not be followed once the context is gone.
            made = port.get();
            return std::unique_ptr<game::Port>(std::move(port));
        };
        // A fixed value far from the real time, so it is clear whether the game reads this clock
        // or another.
        options.clock = [] { return 1234567; };
        AppContext context(app.engine(), std::move(options));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(game::currentPort(), made);
        EXPECT_EQ(context.port(), made);
        // No navigator was given in the options, so the context has to supply a SceneNavigator of
        // its own.
        EXPECT_NE(dynamic_cast<game::SceneNavigator*>(&game::navigator()), nullptr);
        EXPECT_EQ(game::appEngine(), &app.engine());
        EXPECT_EQ(VGame::getCurrentTimeInSec(), 1234567);
        EXPECT_TRUE(VGame::hasInstance());
    }
    // Nothing of it is left for code that outlives it.
    EXPECT_EQ(game::currentPort(), nullptr);
    EXPECT_EQ(game::appEngine(), nullptr);
    EXPECT_NE(VGame::getCurrentTimeInSec(), 1234567);
    EXPECT_FALSE(VGame::hasInstance());
    testing_support::LogCapture log;
    // The navigator can still be called without a context, but it refuses and logs one error. The
    // capture starts just before, so it counts this call alone.
    EXPECT_FALSE(game::navigator().showHome(game::SceneChange::replace()));
    EXPECT_EQ(log.errors(), 1);
}

TEST(AppContextTest, AGivenPortAndNavigatorAreUsedAndOnesPutInTheirPlaceLastAsLongAsTheyDo) {
    HeadlessApp app;
    // Both lent objects are declared before the context and so outlive it.
    testing_support::RecordingPort lent;
    game::SceneNavigator given;
    AppContext::Options options;
    options.port = &lent;
    options.navigator = &given;
    AppContext context(app.engine(), std::move(options));
    EXPECT_EQ(context.port(), &lent);
    EXPECT_EQ(&game::navigator(), &given);
    EXPECT_EQ(&context.navigator(), &given);
    {
        // Constructing these two is enough to put them in place. The context's accessors must then
        // report what is current, not what it was given.
        testing_support::RecordingPort inPlace{true};
        testing_support::RecordingNavigator recording;
        EXPECT_EQ(context.port(), &inPlace);
        EXPECT_EQ(&game::navigator(), &recording);
    }
    // The recording navigator puts back the one before it; a recording port leaves none.
    EXPECT_EQ(&context.navigator(), &given);
    EXPECT_EQ(context.port(), nullptr);
}

TEST(AppContextTest, EachContextStartsFromFreshSingletons) {
    HeadlessApp app;
    {
        AppContext first(app.engine());
        VGame::getInstance()->setScreenType(4);
        game::MatrixGenerator::getInstance()->plotWord("CAT");
        ASSERT_TRUE(game::MatrixLevelMaker::getInstance()->begin("animals"));
        // Makes sure there is something to clear; otherwise the empty lists at the end would prove
        // nothing.
        ASSERT_FALSE(game::MatrixLevelMaker::getInstance()->getWordList().empty());
    }
    // Even one left behind by hand is replaced.
    VGame::getInstance()->setScreenType(5);
    AppContext second(app.engine());
    EXPECT_EQ(VGame::getInstance()->getScreenType(), 0); // a new VGame's
    EXPECT_TRUE(game::MatrixGenerator::getInstance()->getWords().empty());
    EXPECT_TRUE(game::MatrixLevelMaker::getInstance()->getWordList().empty());
}

TEST(AppContextTest, TakingALaunchedGameDownWritesPendingSettings) {
    HeadlessApp app;
    testing_support::RecordingPort port;
    AppContext::Options options;
    options.port = &port;
    // Held by pointer so that the test can take the context down in the middle and look at the
    // settings afterwards.
    auto context = std::make_unique<AppContext>(app.engine(), std::move(options));
    ASSERT_TRUE(context->launch());
    app.step();
    VGame::getInstance()->setPosition("animals", 3);
    // The change must still be unsaved here, or the check after the teardown would not show who
    // wrote it.
    ASSERT_TRUE(app.engine().settings().isDirty());
    context.reset();
    EXPECT_FALSE(app.engine().settings().isDirty());
    // Reads the file again, so the 3 has to come from disk and not from the values in memory.
    app.engine().settings().load(app.engine().settings().path());
    EXPECT_EQ(app.engine().settings().getIntegerForKey("animals_pos"), 3);
}

TEST(AppContextTest, BackgroundAndForegroundHappenOncePerChangeAndOnlyAfterTheLaunch) {
    HeadlessApp app;
    testing_support::RecordingPort port;
    AppContext::Options options;
    options.port = &port;
    AppContext context(app.engine(), std::move(options));
    // This early call must leave no trace. If it were remembered, the first real call after the
    // launch would look like a repeat and the engine would keep animating.
    context.enterBackground(); // before the launch: nothing to stop
    EXPECT_FALSE(context.inBackground());
    ASSERT_TRUE(context.launch());
    context.enterBackground();
    context.enterBackground();
    EXPECT_TRUE(context.inBackground());
    EXPECT_FALSE(app.engine().isAnimating());
    context.enterForeground();
    context.enterForeground();
    EXPECT_FALSE(context.inBackground());
    EXPECT_TRUE(app.engine().isAnimating());
    // Two foreground calls but one resume: the second finds the game already in front and does
    // nothing.
    EXPECT_EQ(app.audio().resumeCount(), 1);
}

} // namespace
