// The statistics screen driven headless on the simulated clock: figures per category, choosing icons
// with real taps, the rings' and icons' animations, the buttons, the back key and the custom events.
#include "tests/support/HeadlessApp.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingPort.h"
#include "tests/support/TestContext.h"

#include "game/content/CategoryList.h"
#include "game/core/CustomEvents.h"
#include "game/core/ScreenProfile.h"
#include "game/core/SettingsKeys.h"
#include "game/core/VGame.h"
#include "game/dialogs/DataSettingsDialog.h"
#include "game/scenes/HomeScene.h"
#include "game/scenes/StatsScene.h"
#include "game/ui/SideMenu.h"
#include "game/ui/VLabel.h"
#include "game/ui/VMessagePopup.h"

#include "engine/scene/ProgressRing.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using game::StatsScene;
using testing_support::HeadlessApp;

const char* const CLICK = "sounds/Click.mp3";

// Runs the statistics scene alone, without opening the board first. A test stores progress with
// setSolved, calls open, and then moves the simulated clock to times counted from the scene's
// creation. stats() looks up the running layer on each call, and icon, topOverlay and most checks
// use it without a null test, so they need this scene to be the running one.
class StatsFixture : public ::testing::Test {
protected:
    // The frame size picks the screen profile, and the game singleton is set up from it before any
    // scene exists. A derived fixture can pass another size to run the same scene at another
    // resolution.
    explicit StatsFixture(engine::Size frame = {800, 1200}) : app(frame) {
        const game::ScreenProfile profile = game::selectScreenProfileForFrame(frame.width, frame.height);
        game::VGame::getInstance()->init(1, profile.screenType, profile.scale, profile.hd);
        app.preloadSheets({"common.plist", "home.plist", "game.plist", "consent.plist"});
        // The category board fills the list; here it comes straight from the shipped list.
        for (const game::CategoryEntry& entry : game::CategoryList::load().entries) {
            // The list also holds entries that are not categories, and those get no icon. The
            // order of the rest is kept, and it decides the order of the icons on the screen.
            if (!entry.isCategory()) continue;
            vgame().getCategoryList().push_back(entry.nameSpace);
            vgame().getTitleMap()[entry.nameSpace] = entry.title;
        }
    }

    game::VGame& vgame() { return *game::VGame::getInstance(); }

    // Creates and runs the statistics scene; the clock is at creation + one frame.
    StatsScene* open() {
        // Read before the scene is created, so the animation times in the tests count from here
        // and include the first frame.
        createdAt = app.engine().getTotalTime();
        app.engine().runWithScene(StatsScene::createScene());
        app.step();
        return stats();
    }
    StatsScene* stats() const { return layerOf<StatsScene>(); }
    // Gives null when the running layer is of another type, which the tests use to tell which
    // scene is on.
    template <class T> T* layerOf() const { return app.runningLayer<T>(); }
    void advanceToSinceCreation(double seconds) {
        // Times count from creation and not from the last call: going to 0.25 and then to 0.35
        // advances by about 0.1 s. A time already passed changes nothing.
        const double target = createdAt + seconds;
        const double now = app.engine().getTotalTime();
        if (target > now) app.advance(static_cast<float>(target - now));
    }
    // Lets every icon grow to its resting size.
    void settle() { advanceToSinceCreation(1.5); }
    // Finds the icon by its node name, which is the category's namespace, and gives null when
    // there is none. The scene keeps ownership of the sprite.
    engine::Sprite* icon(const std::string& categoryNamespace) const {
        for (const auto& sprite : stats()->getCategoryIcons())
            if (sprite->getName() == categoryNamespace) return sprite.get();
        return nullptr;
    }
    // Call it before open(), so that the count is stored by the time the scene reads it.
    void setSolved(const std::string& categoryNamespace, int stages) {
        app.engine().settings().setIntegerForKey(game::keys::positionKey(categoryNamespace), stages);
    }
    // Counts every click since the app started. Opening the screen with categories already plays
    // one, so tests compare with a count taken earlier.
    std::size_t clicks() const {
        return static_cast<std::size_t>(
            std::count(app.soundsPlayed().begin(), app.soundsPlayed().end(), CLICK));
    }
    // The child added last counts as the top one; null means that no overlay is open.
    engine::Node* topOverlay() const {
        const auto& children = stats()->getDimLayer()->getChildren();
        return children.empty() ? nullptr : children.back().get();
    }

    HeadlessApp app;
    testing_support::RecordingPort port;
    // Built from the engine and the address of the port, so it has to be declared after both.
    // Members are destroyed in reverse order, so it also goes before them.
    testing_support::TestContext context{app.engine(), &port};
    double createdAt = 0;
};

// --- figures ---------------------------------------------------------------------------------------

struct FigureCase {
    // The stored number of solved stages. The other two fields are the label texts expected for
    // it.
    int solved;
    const char* words;
    const char* percent;
};

class StatsFigures : public StatsFixture, public ::testing::WithParamInterface<FigureCase> {};

TEST_P(StatsFigures, ChoosingAnIconShowsWordsFoundAndCompletion) {
    const FigureCase& c = GetParam();
    setSolved("countries", c.solved);
    open();
    settle();
    // Opening chooses the first category by itself, so another one has to be tapped. The tap comes
    // after settle(), because an icon that is still hidden does not take it.
    app.tapNode(icon("countries"));
    app.step();
    EXPECT_EQ(stats()->getSelectedIcon(), icon("countries"));
    EXPECT_EQ(stats()->getTitleLabel()->getString(), "Countries");
    EXPECT_EQ(stats()->getWordsLabel()->getString(), c.words);
    EXPECT_EQ(stats()->getPercentLabel()->getString(), c.percent);
}

// The first ten stages hold 6 words each and the other fifteen 9 each: 11 solved give 60 + 9 = 69
// words and all 25 give 60 + 135 = 195. The percentage is rounded down: 186 of 195 is 95.4 and
// shows as 95%.
INSTANTIATE_TEST_SUITE_P(Progress, StatsFigures,
                         ::testing::Values(FigureCase{0, "0", "0%"}, FigureCase{1, "6", "3%"},
                                           FigureCase{10, "60", "30%"}, FigureCase{11, "69", "35%"},
                                           FigureCase{24, "186", "95%"}, FigureCase{25, "195", "100%"}),
                         [](const auto& info) { return "Solved" + std::to_string(info.param.solved); });

// Checks the two static functions without a scene. The percentage is worked out from the words and
// not from the stages: 12 stages are 78 words, and 78 of 195 is exactly 40%, while 12 of 25 stages
// would be 48%.
TEST(StatsFormula, WordsAndPercentFollowTheStageSizes) {
    struct Row {
        int solved, words, percent;
    };
    for (const Row& row : {Row{0, 0, 0}, Row{5, 30, 15}, Row{10, 60, 30}, Row{11, 69, 35}, Row{12, 78, 40},
                           Row{25, 195, 100}}) {
        EXPECT_EQ(StatsScene::wordsFound(row.solved), row.words) << row.solved;
        EXPECT_EQ(StatsScene::completionPercent(row.words), row.percent) << row.solved;
    }
}

TEST_F(StatsFixture, ProgressOutsideTheStagesFromADamagedStoreIsShownClampedWithOneLogLine) {
    testing_support::LogCapture log;
    // Forty is cut to the 25 stages there are, and -3 is raised to 0, so the figures stay within 0
    // to 195 words and 0 to 100%.
    setSolved("movies", 40);
    setSolved("songs", -3);
    open();
    settle();
    app.tapNode(icon("movies"));
    app.step();
    EXPECT_EQ(stats()->getWordsLabel()->getString(), "195");
    EXPECT_EQ(stats()->getPercentLabel()->getString(), "100%");
    app.tapNode(icon("songs"));
    app.step();
    EXPECT_EQ(stats()->getWordsLabel()->getString(), "0");
    EXPECT_EQ(stats()->getPercentLabel()->getString(), "0%");
    // One warning for each of the two damaged categories, however often their values were read up
    // to here.
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 2);
}

// --- opening -------------------------------------------------------------------------------------------

TEST_F(StatsFixture, OpeningReportsTheViewAndChoosesTheFirstIconWithAClick) {
    // With 11 stages solved the expected figures are 60 + 9 = 69 words and 35%, so the first
    // category's stored progress is shown without a tap.
    setSolved("animals", 11);
    open();
    // The whole list is compared, so an extra report, a missing one or a changed order fails the
    // test.
    const std::vector<testing_support::RecordingPort::Call> expected = {
        {"trackEvent", {"Stats View", ""}},
        {"completeAchievement", {"4"}},
        {"trackEventDDNA", {"statsScreenViewed", ""}},
        {"engagementWithDecisionPoint", {"StatsScreen", ""}},
    };
    EXPECT_EQ(port.calls(), expected);
    EXPECT_EQ(stats()->getSelectedIcon(), icon("animals"));
    EXPECT_EQ(stats()->getSelectedIcon()->getResourceName(), "data/animals/stat_sel.png");
    EXPECT_EQ(stats()->getTitleLabel()->getString(), "Animals");
    EXPECT_EQ(stats()->getWordsLabel()->getString(), "69");
    EXPECT_EQ(stats()->getPercentLabel()->getString(), "35%");
    // The automatic choice makes the same sound as a tap, and just once.
    EXPECT_EQ(clicks(), 1u);
}

TEST_F(StatsFixture, IconsAreTheFirst22CategoriesInRowsOf6642) {
    // Added before opening, since the scene builds its icons from the list as it stands then.
    vgame().getCategoryList().push_back("extra"); // a 23rd category is not shown
    ASSERT_GE(vgame().getCategoryList().size(), 23u);
    open();
    const auto& icons = stats()->getCategoryIcons();
    ASSERT_EQ(icons.size(), StatsScene::MAX_ICONS);
    struct Place {
        std::size_t index;
        float x, y;
    };
    // Columns are 125 apart and rows 130 apart. Index 13 is row 2, column 1, so x is 87.5 + 125 =
    // 212.5 and y is 550 - 260 = 290. The last row has only four icons and is centred by starting
    // one column in, so index 18 is at 212.5 and index 21 at 212.5 + 375 = 587.5.
    for (const Place& p : {Place{0, 87.5f, 550}, Place{5, 712.5f, 550}, Place{6, 87.5f, 420},
                           Place{13, 212.5f, 290}, Place{18, 212.5f, 160}, Place{21, 587.5f, 160}}) {
        EXPECT_EQ(icons[p.index]->getName(), vgame().getCategoryList()[p.index]);
        EXPECT_FLOAT_EQ(icons[p.index]->getPositionX(), p.x) << p.index;
        EXPECT_FLOAT_EQ(icons[p.index]->getPositionY(), p.y) << p.index;
        // The places above are therefore in the content node's coordinates, not in the screen's.
        EXPECT_EQ(icons[p.index]->getParent(), stats()->getContent());
    }
}

TEST_F(StatsFixture, WithoutCategoriesTheScreenOpensEmptyAndSilent) {
    // Cleared before opening, so the scene has no first icon to choose and must not reach for one.
    vgame().getCategoryList().clear();
    open();
    EXPECT_TRUE(stats()->getCategoryIcons().empty());
    EXPECT_EQ(stats()->getSelectedIcon(), nullptr);
    EXPECT_EQ(stats()->getWordsLabel()->getString(), "");
    EXPECT_EQ(clicks(), 0u);
    // The four reports made on opening do not depend on there being any categories.
    EXPECT_EQ(port.methods().size(), 4u);
}

// --- choosing --------------------------------------------------------------------------------------------

TEST_F(StatsFixture, ChoosingTheSameIconTwiceKeepsItSelectedAndClicksAgain) {
    open();
    settle();
    // Taken after opening, so the click of the automatic choice is left out.
    const std::size_t before = clicks();
    // The second round taps an icon that is already chosen. It must stay chosen and not be
    // switched off.
    for (int i = 0; i < 2; ++i) {
        app.tapNode(icon("movies"));
        app.step();
        EXPECT_EQ(stats()->getSelectedIcon(), icon("movies"));
        EXPECT_EQ(icon("movies")->getResourceName(), "data/movies/stat_sel.png");
    }
    EXPECT_EQ(clicks(), before + 2);
    // The icon chosen on opening goes back to its plain image, so one choice replaces the other.
    EXPECT_EQ(icon("animals")->getResourceName(), "data/animals/stat_unsel.png");
}

TEST_F(StatsFixture, ATouchThatLeavesTheIconChoosesNothing) {
    open();
    settle();
    const engine::Vec2 start = HeadlessApp::worldCenter(icon("movies"));
    const std::size_t before = clicks();
    // The touch starts on the icon and is released 400 higher, well outside it, so it does not
    // count as a tap.
    app.drag({start, {start.x, start.y + 400}});
    app.step();
    EXPECT_EQ(stats()->getSelectedIcon(), icon("animals"));
    EXPECT_EQ(clicks(), before);
}

// --- animation ---------------------------------------------------------------------------------------

TEST_F(StatsFixture, RingsFillAfterAQuarterSecondWithinOneSecond) {
    open();
    for (engine::ProgressRing* ring : {stats()->getWordsRing(), stats()->getProgressRing()})
        ASSERT_NE(ring, nullptr);
    struct Sample {
        double at;
        float percent;
    };
    // A ring gains 100 percent in one second, so one frame at 60 a second is worth about 1.67
    // percent. A sample may be off by that much, depending on where the frames fall.
    const float frameTolerance = 100.0f / 60.0f + 0.01f;
    // The expected value is (time - 0.25) x 100, held between 0 and 100: at 0.75 s that is 50 and
    // at 1.0 s it is 75. Both rings go on to 100 although this test stores no progress, so the
    // fill does not follow the figures.
    for (const Sample& s : {Sample{0.2, 0}, Sample{0.75, 50}, Sample{1.0, 75}, Sample{1.3, 100}}) {
        advanceToSinceCreation(s.at);
        EXPECT_NEAR(stats()->getWordsRing()->getPercentage(), s.percent, frameTolerance) << s.at;
        EXPECT_NEAR(stats()->getProgressRing()->getPercentage(), s.percent, frameTolerance) << s.at;
    }
    EXPECT_EQ(stats()->getWordsRing()->getColor(), engine::Color3B(124, 182, 24));
    EXPECT_EQ(stats()->getProgressRing()->getColor(), engine::Color3B(142, 42, 255));
}

// Runs the icon animation at more than one frame size by handing the parameter to the base
// fixture. GetParam() can be used this early because the framework sets the parameter before it
// creates the test object.
class StatsIconAnimation : public StatsFixture, public ::testing::WithParamInterface<engine::Size> {
protected:
    StatsIconAnimation() : StatsFixture(GetParam()) {}
};

TEST_P(StatsIconAnimation, EvenColumnsPopInFirstAndSettleAtHalfTheContentScale) {
    open();
    // Scales are measured against this factor, so the same numbers hold at both frame sizes. With
    // a factor of 2 an icon would peak at 1.1 and rest at 1.
    const float factor = app.engine().getContentScaleFactor();
    engine::Sprite* even = stats()->getCategoryIcons()[0].get();
    engine::Sprite* odd = stats()->getCategoryIcons()[1].get();
    // Icon 0 starts to grow at about this moment and may already have had a frame, hence the small
    // tolerance. Icon 1 starts 0.1 s later and must still be exactly zero.
    advanceToSinceCreation(0.25);
    EXPECT_NEAR(even->getScale(), 0, 0.02f * factor);
    EXPECT_FLOAT_EQ(odd->getScale(), 0);
    advanceToSinceCreation(0.35);
    EXPECT_GT(even->getScale(), 0);
    EXPECT_NEAR(odd->getScale(), 0, 0.02f * factor);
    // Both icons overshoot to 0.55 before settling at 0.5. Icon 1 gets there 0.1 s after icon 0,
    // so the delay between the columns holds to the end of the growth.
    advanceToSinceCreation(1.05);
    EXPECT_NEAR(even->getScale(), 0.55f * factor, 0.01f * factor);
    advanceToSinceCreation(1.15);
    EXPECT_NEAR(odd->getScale(), 0.55f * factor, 0.01f * factor);
    advanceToSinceCreation(1.6);
    EXPECT_FLOAT_EQ(even->getScale(), 0.5f * factor);
    EXPECT_FLOAT_EQ(odd->getScale(), 0.5f * factor);
}

INSTANTIATE_TEST_SUITE_P(Frames, StatsIconAnimation,
                         ::testing::Values(engine::Size{800, 1200}, engine::Size{1600, 2400}),
                         [](const auto& info) {
                             // The width is cast to a whole number because a test name cannot hold
                             // a decimal point.
                             return "Width" + std::to_string(static_cast<int>(info.param.width));
                         });

TEST_F(StatsFixture, AnIconStillHiddenCannotBeTapped) {
    // settle() is left out on purpose: the icons must still be at scale zero when the tap comes.
    open();
    // Inside the place the icon grows into, off its very centre (a zero-size box still holds that point).
    const engine::Vec2 place = stats()->getContent()->convertToWorldSpace(icon("movies")->getPosition());
    // At a resting scale of 0.5, a width of more than 40 puts the edge more than 10 from the
    // centre. The offset of 10 used below therefore lies inside the grown icon.
    ASSERT_GT(icon("movies")->getContentSize().width, 40);
    app.tap(place.x + 10, place.y + 10);
    app.step();
    EXPECT_EQ(stats()->getSelectedIcon(), icon("animals"));
}

// --- navigation ------------------------------------------------------------------------------------------

TEST_F(StatsFixture, BackButtonSlidesTheBoardInFromTheLeftWithAClick) {
    open();
    settle();
    const std::size_t before = clicks();
    app.tapNode(app.find(StatsScene::BACK_BUTTON_NAME));
    app.step();
    ASSERT_NE(layerOf<game::HomeScene>(), nullptr);
    EXPECT_TRUE(app.engine().isInTransition());
    // One frame into the transition the new scene still has a negative x, so it comes in from the
    // left.
    EXPECT_LT(app.engine().getRunningScene()->getPositionX(), 0);
    EXPECT_EQ(clicks(), before + 1);
    app.advance(0.25f);
    EXPECT_FALSE(app.engine().isInTransition());
    EXPECT_FLOAT_EQ(app.engine().getRunningScene()->getPositionX(), 0);
}

TEST_F(StatsFixture, BackKeyWithNothingOpenGoesToTheBoard) {
    open();
    const std::size_t before = clicks();
    // Pressed straight after opening, with the icons still growing: the back key does not wait for
    // the animation here.
    app.backKey();
    app.step();
    ASSERT_NE(layerOf<game::HomeScene>(), nullptr);
    EXPECT_LT(app.engine().getRunningScene()->getPositionX(), 0);
    EXPECT_EQ(clicks(), before + 1);
}

TEST_F(StatsFixture, MenuButtonSlidesTheBarsOutThenOpensTheSideMenu) {
    open();
    settle();
    const auto& bars = stats()->getMenuBars();
    ASSERT_EQ(bars.size(), 3u);
    const float homeX = bars[0]->getPositionX();
    const double pressedAt = app.engine().getTotalTime();
    app.tapNode(app.find(StatsScene::MENU_BUTTON_NAME));
    // The tap itself takes simulated time, so the waits below count from its end and not from its
    // start.
    const double tappedAt = app.engine().getTotalTime();
    ASSERT_GT(tappedAt, pressedAt);
    // The bars leave one after another, starting with the last. At this point bar 2 has gone, bar
    // 0 has not moved, and the menu may not be open yet.
    app.advance(0.12f);
    EXPECT_FLOAT_EQ(bars[0]->getPositionX(), homeX); // still waiting
    EXPECT_FALSE(bars[2]->isVisible());              // gone at once
    EXPECT_FLOAT_EQ(bars[2]->getPositionX(), homeX + 100);
    EXPECT_EQ(topOverlay(), nullptr);
    // About 0.27 s after the tap all the bars are out, and the side menu opens only then.
    app.advance(0.15f);
    EXPECT_FALSE(bars[0]->isVisible());
    EXPECT_FALSE(bars[1]->isVisible());
    ASSERT_NE(dynamic_cast<game::SideMenu*>(topOverlay()), nullptr);
}

TEST_F(StatsFixture, BackKeyClosesTheSideMenuAndItsClosingBringsTheBarsBack) {
    open();
    settle();
    const auto& bars = stats()->getMenuBars();
    const float homeX = bars[1]->getPositionX();
    app.tapNode(app.find(StatsScene::MENU_BUTTON_NAME));
    app.advance(1.0f);
    auto* menu = dynamic_cast<game::SideMenu*>(topOverlay());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->showing());
    // With the menu open the key belongs to the menu, so the home scene must not appear.
    app.backKey();
    app.step();
    // The menu counts as closed as soon as the closing starts, while its node stays on the dim
    // layer until the animation is over.
    EXPECT_FALSE(menu->showing());
    EXPECT_NE(layerOf<StatsScene>(), nullptr);
    EXPECT_EQ(layerOf<game::HomeScene>(), nullptr);
    app.advance(2.0f); // closing animation, then EVENT_SIDE_MENU_CLOSED
    EXPECT_EQ(topOverlay(), nullptr);
    for (const auto& bar : bars)
        EXPECT_TRUE(bar->isVisible());
    EXPECT_FLOAT_EQ(bars[1]->getPositionX(), homeX);
}

// --- custom events ---------------------------------------------------------------------------------------

TEST_F(StatsFixture, GoHomeEventSlidesTheBoardIn) {
    open();
    // Sent without a settled screen or a click; the event leads to the same slide from the left as
    // the back button.
    vgame().sendCustomEvent(game::events::EVENT_GO_HOME);
    app.step();
    ASSERT_NE(layerOf<game::HomeScene>(), nullptr);
    EXPECT_LT(app.engine().getRunningScene()->getPositionX(), 0);
}

TEST_F(StatsFixture, SideMenuClosedEventReturnsTheBarsInTurn) {
    open();
    settle();
    const auto& bars = stats()->getMenuBars();
    // The resting places are noted before the bars are moved, as there is nowhere else in this
    // test to read them from.
    std::vector<float> homeX;
    for (const auto& bar : bars)
        homeX.push_back(bar->getPositionX());
    // Puts the bars by hand where an open side menu leaves them, 100 to the right and hidden, so
    // that the event can be tested without a menu.
    for (const auto& bar : bars) {
        bar->setPositionX(bar->getPositionX() + 100);
        bar->setVisible(false);
    }
    vgame().sendCustomEvent(game::events::EVENT_SIDE_MENU_CLOSED);
    app.advance(0.12f);
    EXPECT_FLOAT_EQ(bars[2]->getPositionX(), homeX[2]); // no wait
    EXPECT_TRUE(bars[2]->isVisible());
    EXPECT_FALSE(bars[0]->isVisible()); // waits 0.2 s
    // By now 0.37 s have passed, which covers the longest wait, that of bar 0, and its way back.
    app.advance(0.25f);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        EXPECT_TRUE(bars[i]->isVisible()) << i;
        EXPECT_FLOAT_EQ(bars[i]->getPositionX(), homeX[i]) << i;
    }
}

TEST_F(StatsFixture, DataSettingsAndMessageEventsOpenTheirOverlaysOnTheDimLayer) {
    open();
    vgame().sendCustomEvent(game::events::EVENT_SHOW_DATA_SETTINGS);
    app.step();
    EXPECT_NE(dynamic_cast<game::DataSettingsDialog*>(topOverlay()), nullptr);
    // The message is an interruption: it waits until the dialog has closed.
    vgame().sendCustomEvent(game::events::EVENT_SHOW_MESSAGE_POPUP);
    app.step();
    EXPECT_NE(dynamic_cast<game::DataSettingsDialog*>(topOverlay()), nullptr);
    app.backKey();
    // Gives the dialog time to finish closing, after which the waiting message opens without
    // another event.
    app.advance(0.5f);
    EXPECT_NE(dynamic_cast<game::VMessagePopup*>(topOverlay()), nullptr);
    // A single child shows that the dialog was removed and that the message was opened once, not
    // stacked on top of it.
    EXPECT_EQ(stats()->getDimLayer()->getChildrenCount(), 1u);
    EXPECT_EQ(stats()->getDimLayer()->getLocalZOrder(), 100);
}

TEST_F(StatsFixture, BackKeyWithADialogUpGoesToTheDialogOnly) {
    open();
    vgame().sendCustomEvent(game::events::EVENT_SHOW_DATA_SETTINGS);
    // Lets the dialog finish opening before the key is pressed.
    app.advance(0.5f);
    ASSERT_NE(dynamic_cast<game::DataSettingsDialog*>(topOverlay()), nullptr);
    app.backKey();
    app.advance(0.5f);
    // The same key with nothing open would go to the board, so an open overlay has to take it
    // first.
    EXPECT_NE(layerOf<StatsScene>(), nullptr);
    EXPECT_EQ(layerOf<game::HomeScene>(), nullptr);
}

TEST_F(StatsFixture, OtherEventsAreIgnored) {
    open();
    vgame().sendCustomEvent(game::events::EVENT_NEXT_STAGE);
    // Begins with the full name of the go home event, so names have to be compared whole and not
    // by their beginning.
    vgame().sendCustomEvent("EVENT_GO_HOME_LATER");
    app.step();
    EXPECT_NE(layerOf<StatsScene>(), nullptr);
    EXPECT_EQ(topOverlay(), nullptr);
}

} // namespace
