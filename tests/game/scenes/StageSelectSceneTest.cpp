// Stage selection: the layout, the stage keys by progress, the enter and exit animations, taps, the
// stage tutorial, the back key and the custom events.
#include "ScenesFixture.h"

#include "game/core/CustomEvents.h"
#include "game/core/SettingsKeys.h"
#include "game/dialogs/DataSettingsDialog.h"
#include "game/play/GameScene.h"
#include "game/scenes/HomeScene.h"
#include "game/scenes/StageSelectScene.h"
#include "game/ui/ControlFocus.h"
#include "game/ui/Controls.h"
#include "game/ui/SideMenu.h"
#include "game/ui/VLabel.h"
#include "game/ui/VMessagePopup.h"

#include "engine/scene/Sprite.h"

namespace scenes_test {
namespace {

using game::StageSelectScene;
namespace keys = game::keys;
namespace events = game::events;

// SOLVED and DIMMED tint the same white key image, so for those keys the tint alone tells a solved
// stage from one out of reach. DARK serves twice: as the scene's background and as the number
// colour on a dimmed key. WHITE on a key means the image is shown untinted.
const engine::Color3B SOLVED(124, 182, 24);
const engine::Color3B DIMMED(77, 66, 89);
const engine::Color3B DARK(32, 19, 47);
const engine::Color3B WHITE(255, 255, 255);

// Opens the stage selection with a chosen stored progress and then samples it at times counted
// from its entry. The helpers look up the running scene on each call instead of keeping a pointer,
// so they follow a scene change. key, number, button and topOverlay use that scene without a null
// check, so call them only while the stage selection is running.
class StageSelectSceneTest : public ScenesFixture {
protected:
    // The category list is written before the home scene is created, since the board built there
    // takes its titles from it. The tests then replace the board with openStages.
    StageSelectSceneTest() {
        preloadArt();
        // The board fills the titles the stage selection shows.
        writeCategoryList(R"([{"type": "category", "namespace": "animals", "title": "Animals"},
                              {"type": "stats", "namespace": "stats", "title": "Stats"}])");
        keys::write(settings(), keys::TUT1_SHOWN, true);
        show(game::HomeScene::createScene());
    }

    // Stores the progress, which is the number of solved stages, and the tutorial flag before
    // creating the scene, so both are in place when it reads them. The flag is overwritten on
    // every call: a test that wants to keep what the scene stored has to pass that value back in.
    // The tutorial counts as seen by default, because while it shows only stage 1 answers taps.
    StageSelectScene* openStages(int progress, bool tutorialSeen = true,
                                 const std::string& category = "animals") {
        settings().setIntegerForKey(category + "_pos", progress);
        keys::write(settings(), keys::TUT2_SHOWN, tutorialSeen);
        show(StageSelectScene::createScene(category));
        // show() has already moved the clock on, so one frame is taken off to get the moment of
        // entry.
        openedAt = app.engine().getTotalTime() - testing_support::FRAME;
        return current<StageSelectScene>();
    }
    // Advances until `seconds` after the scene entered the screen.
    void advanceToSinceEntry(double seconds) {
        // The target is absolute, so calls in a row do not add up: after 0.05, a call with 0.6
        // advances by 0.55 s. A target that has already passed leaves the clock as it is.
        const double target = openedAt + seconds;
        const double now = app.engine().getTotalTime();
        if (target > now) app.advance(static_cast<float>(target - now));
    }
    // Long enough for the longest highlight. By the timing in
    // HighlightEndsAfterTheLastReachableKey, progress 25 gives 0.96 + 25 x 0.048 + 0.12 = 2.28 s.
    void finishEnter() { advanceToSinceEntry(2.5); }
    // Stages count from 1 to 25, here and in number().
    engine::Sprite* key(int stage) { return current<StageSelectScene>()->getStageKey(stage); }
    game::VLabel* number(int stage) { return current<StageSelectScene>()->getStageLabel(stage); }
    void tapStage(int stage) { app.tapNode(key(stage)); }
    engine::Node* button(const char* name) { return current<StageSelectScene>()->getChildByName(name); }
    // Takes the last child of the dim layer as the topmost overlay and gives null when nothing is
    // open. The pointer is borrowed from the layer, so it is good only while the overlay stays
    // open.
    engine::Node* topOverlay() {
        engine::ColorLayer* dim = current<StageSelectScene>()->getDimLayer();
        return dim->getChildren().empty() ? nullptr : dim->getChildren().back().get();
    }
    game::GameScene* playScene() { return current<game::GameScene>(); }

    double openedAt = 0;
};

TEST_F(StageSelectSceneTest, LaysOutTheHeaderTitleAndGrid) {
    StageSelectScene* stages = openStages(0);
    ASSERT_NE(stages, nullptr);
    EXPECT_EQ(stages->getColor(), DARK);
    EXPECT_EQ(stages->getProgress(), 0);
    // Screen profile 3 (800 x 1200): title line at 1018, grid offset 166, buttons at 1140.
    EXPECT_EQ(button("back")->getPosition(), engine::Vec2(70, 1140));
    EXPECT_EQ(button("menu")->getPosition(), engine::Vec2(690, 1140));
    EXPECT_EQ(stages->getMenuBars().size(), 3u);
    // The outer bars lie 16 above and 16 below the button's centre at 1140.
    EXPECT_EQ(stages->getMenuBars()[0]->getPosition(), engine::Vec2(690, 1156));
    EXPECT_EQ(stages->getMenuBars()[2]->getPosition(), engine::Vec2(690, 1124));
    // A space follows each letter, the last one included, so the expected text ends in a space.
    EXPECT_EQ(stages->getTitleLabel()->getString(), "A n i m a l s ");
    finishEnter();
    EXPECT_EQ(stages->getTitleLabel()->getPosition(), engine::Vec2(400, 1018));
    for (int n = 1; n <= 25; ++n) {
        // Stages run left to right and top to bottom, five to a row. Stage 8 has row 1 and column
        // 2, so it sits at (400, 726); stage 25 has row 4 and column 4, so it sits at (720, 246).
        const int row = (n - 1) / 5, column = (n - 1) % 5;
        const engine::Vec2 at(column * 160.0f + 80, 720.0f - row * 160.0f + 166);
        EXPECT_EQ(key(n)->getPosition(), at) << n;
        EXPECT_EQ(key(n)->getName(), "stage");
        EXPECT_EQ(key(n)->getTag(), n);
        EXPECT_EQ(number(n)->getPosition(), at);
        EXPECT_EQ(number(n)->getString(), std::to_string(n));
        EXPECT_FLOAT_EQ(number(n)->getScale(), 1.0f);
    }
    // Above the tutorial, whose overlay is at 199 and whose raised key and number are at 201 and
    // 202.
    EXPECT_EQ(stages->getDimLayer()->getLocalZOrder(), 400);
}

TEST_F(StageSelectSceneTest, RulesShareTheSpanLeftByTheTitle) {
    StageSelectScene* stages = openStages(0);
    finishEnter();
    // The content size ignores scaling, so the drawn width needs the factor.
    const float titleWidth =
        stages->getTitleLabel()->getContentSize().width * stages->getTitleLabel()->getScaleX();
    // The header runs from x 40 to x 760. A title 250 wide leaves rules of (650 - 250) / 2 = 200,
    // which cover 40 to 240 and 560 to 760 and keep a gap of 35 on both sides of the centred
    // title.
    const float rule = (650 - titleWidth) / 2;
    std::vector<engine::Node*> rules;
    // The rules have no name to search for and are recognised by their height of 8. Another direct
    // child of that height would break the count below.
    for (const auto& child : stages->getChildren())
        if (child->getContentSize().height == 8) rules.push_back(child.get());
    ASSERT_EQ(rules.size(), 2u);
    for (engine::Node* r : rules)
        EXPECT_FLOAT_EQ(r->getContentSize().width, rule);
    std::vector<float> rightEdges = {rules[0]->getBoundingBox().getMaxX(),
                                     rules[1]->getBoundingBox().getMaxX()};
    // Sorted so that the order in which the scene adds the two rules does not matter.
    std::sort(rightEdges.begin(), rightEdges.end());
    EXPECT_FLOAT_EQ(rightEdges[0], rule + 40);
    EXPECT_FLOAT_EQ(rightEdges[1], 760);
}

TEST_F(StageSelectSceneTest, ColumnsComeInRightColumnFirst) {
    openStages(0);
    // The keys exist from the start but are hidden, even after the first frame has run.
    for (int n = 1; n <= 25; ++n)
        EXPECT_FALSE(key(n)->isVisible());
    advanceToSinceEntry(0.05);
    // Stages 5 and 25 are the two ends of the right column, so the column appears as a whole,
    // while stage 4, one column to the left, still waits.
    EXPECT_TRUE(key(5)->isVisible());
    EXPECT_TRUE(key(25)->isVisible());
    EXPECT_FALSE(key(4)->isVisible());
    EXPECT_FALSE(key(1)->isVisible());
    advanceToSinceEntry(0.6);
    EXPECT_TRUE(key(1)->isVisible());
    // Seeing every column is not the end of the animation: the highlight follows, and the scene
    // stays busy until that is over.
    EXPECT_TRUE(current<StageSelectScene>()->isBusy());
}

struct KeyCase {
    int progress;
};

class StageKeysTest : public StageSelectSceneTest, public ::testing::WithParamInterface<KeyCase> {};

// Each key falls into one of three groups by its distance from the progress p. With p = 7, stages
// 1 to 7 are solved, stage 8 is the current one with its own green image, and stages 9 to 25 are
// dimmed.
TEST_P(StageKeysTest, ShowSolvedCurrentAndOutOfReachStages) {
    const int p = GetParam().progress;
    StageSelectScene* stages = openStages(p);
    finishEnter();
    EXPECT_FALSE(stages->isBusy());
    for (int n = 1; n <= 25; ++n) {
        // Names the stage in a failure message, since the checks below are shared by all 25
        // rounds.
        SCOPED_TRACE("stage " + std::to_string(n));
        EXPECT_TRUE(key(n)->isVisible());
        if (n <= p) {
            EXPECT_EQ(key(n)->getResourceName(), "key-white.png");
            EXPECT_EQ(key(n)->getColor(), SOLVED);
            EXPECT_EQ(number(n)->getColor(), WHITE);
        } else if (n == p + 1) {
            EXPECT_EQ(key(n)->getResourceName(), "key-green.png");
            EXPECT_EQ(key(n)->getColor(), WHITE);
            EXPECT_EQ(number(n)->getColor(), WHITE);
        } else {
            EXPECT_EQ(key(n)->getResourceName(), "key-white.png");
            EXPECT_EQ(key(n)->getColor(), DIMMED);
            EXPECT_EQ(number(n)->getColor(), DARK);
        }
    }
}

// The ends of the range matter most: with 0 nothing is solved and stage 1 is current, with 24 the
// last stage is current, and with 25 the current stage would be 26, so no key turns green.
INSTANTIATE_TEST_SUITE_P(Progress, StageKeysTest,
                         ::testing::Values(KeyCase{0}, KeyCase{7}, KeyCase{24}, KeyCase{25}),
                         [](const auto& info) { return "P" + std::to_string(info.param.progress); });

TEST_F(StageSelectSceneTest, HighlightEndsAfterTheLastReachableKey) {
    // With p = 7 the highlight ends about 0.96 + 7 x 0.048 + 0.12 = 1.416 s after entry.
    StageSelectScene* stages = openStages(7);
    // The two samples lie closely around 1.416 s. The green image of stage 8 and the end of the
    // busy state are expected between them, so a change to the animation's delays has to move both
    // times.
    advanceToSinceEntry(1.38);
    EXPECT_TRUE(stages->isBusy());
    EXPECT_EQ(key(8)->getResourceName(), "key-white.png");
    advanceToSinceEntry(1.47);
    EXPECT_FALSE(stages->isBusy());
    EXPECT_EQ(key(8)->getResourceName(), "key-green.png");
}

TEST_F(StageSelectSceneTest, OpenStagesPlayAndOthersDoNothing) {
    openStages(7);
    finishEnter();
    // The mark is kept for both taps, so the single click expected further down also proves that
    // the locked stage made no sound.
    std::size_t mark = soundMark();
    // With progress 7 the highest open stage is 8, so 9 is the first locked one.
    tapStage(9);
    EXPECT_FALSE(current<StageSelectScene>()->isBusy());
    EXPECT_TRUE(soundsSince(mark).empty());

    tapStage(3);
    // This pointer is good only until the exit animation ends and the game scene takes over.
    StageSelectScene* stages = current<StageSelectScene>();
    EXPECT_TRUE(stages->isBusy());
    EXPECT_EQ(stages->getChosenStage(), 3);
    EXPECT_EQ(soundsSince(mark), (std::vector<std::string>{"sounds/Click.mp3"}));
    app.advance(0.9f);
    ASSERT_NE(playScene(), nullptr);
    EXPECT_EQ(playScene()->getCategoryName(), "animals");
    EXPECT_EQ(playScene()->getStage(), 3);
}

TEST_F(StageSelectSceneTest, TabReachesTheHeaderAndEveryStageInReadingOrderAndEnterTapsIt) {
    openStages(7);
    finishEnter();
    std::vector<std::string> labels;
    // Locked stages are listed like open ones; progress affects what a control does, not whether
    // it can be reached.
    for (const game::Control& control : game::findRunningControls())
        labels.push_back(control.label);
    std::vector<std::string> expected = {"Back", "Menu"};
    for (int n = 1; n <= 25; ++n)
        expected.push_back("Stage " + std::to_string(n));
    EXPECT_EQ(labels, expected);

    game::ControlFocus focus;
    focus.install(app.engine().eventDispatcher());
    // Shift+Tab from nothing is the last control; Tab then wraps round to the first.
    app.key(engine::KeyCode::BACK_TAB);
    EXPECT_EQ(focus.focused(), key(25));
    app.key(engine::KeyCode::TAB);
    EXPECT_EQ(focus.focused(), button(StageSelectScene::BACK_BUTTON_NAME));
    // From Back the four steps are Menu, stage 1, stage 2 and stage 3.
    for (int i = 0; i < 4; ++i)
        app.key(engine::KeyCode::TAB);
    ASSERT_EQ(focus.focused(), key(3));
    ASSERT_NE(focus.getRing(), nullptr);
    EXPECT_TRUE(focus.getRing()->isVisible());
    // A locked stage does what its tap does: nothing.
    for (int i = 0; i < 6; ++i)
        app.key(engine::KeyCode::TAB);
    ASSERT_EQ(focus.focused(), key(9));
    app.key(engine::KeyCode::ENTER);
    EXPECT_FALSE(current<StageSelectScene>()->isBusy());
    // The next Shift+Tab goes on from the stage just tried.
    for (int i = 0; i < 6; ++i)
        app.key(engine::KeyCode::BACK_TAB);
    ASSERT_EQ(focus.focused(), key(3));
    // Space activates the focused control as Enter does, and the ring is hidden at once, before
    // the scene changes.
    app.key(engine::KeyCode::SPACE);
    EXPECT_FALSE(focus.getRing()->isVisible());
    app.advance(0.9f);
    ASSERT_NE(playScene(), nullptr);
    EXPECT_EQ(playScene()->getStage(), 3);
}

TEST_F(StageSelectSceneTest, TheCurrentStageOpens) {
    openStages(7);
    finishEnter();
    // Progress 7 makes stage 8 the upper limit of what opens: one past the solved stages.
    tapStage(8);
    app.advance(0.9f);
    ASSERT_NE(playScene(), nullptr);
    EXPECT_EQ(playScene()->getStage(), 8);
}

TEST_F(StageSelectSceneTest, ProgressZeroOpensOnlyStageOne) {
    openStages(0);
    finishEnter();
    // The stage right after the open one, the one just below it in the grid, and the last.
    for (int n : {2, 6, 25}) {
        tapStage(n);
        EXPECT_FALSE(current<StageSelectScene>()->isBusy()) << n;
    }
    tapStage(1);
    app.advance(0.9f);
    ASSERT_NE(playScene(), nullptr);
    EXPECT_EQ(playScene()->getStage(), 1);
}

TEST_F(StageSelectSceneTest, TapsDuringTheEnterAnimationDoNothing) {
    StageSelectScene* stages = openStages(3);
    const std::size_t mark = soundMark();
    // With progress 3 the highlight ends at about 0.96 + 3 x 0.048 + 0.12 = 1.224 s, so all four
    // samples fall inside the animation.
    for (double at : {0.3, 0.8, 1.0, 1.1}) {
        advanceToSinceEntry(at);
        ASSERT_TRUE(stages->isBusy()) << at;
        tapStage(1);
        tapStage(2);
    }
    app.backKey();
    EXPECT_EQ(current<StageSelectScene>(), stages);
    // Zero stands for no stage chosen. Stage numbers start at 1, so it cannot be mistaken for one.
    EXPECT_EQ(stages->getChosenStage(), 0);
    EXPECT_TRUE(soundsSince(mark).empty());
    finishEnter();
    // The same tap works once the scene is idle, so the earlier ones were refused because of the
    // animation and not because of the stage.
    tapStage(2);
    EXPECT_EQ(stages->getChosenStage(), 2);
}

TEST_F(StageSelectSceneTest, TapsAndTheBackKeyDuringTheExitAnimationDoNothing) {
    openStages(7);
    finishEnter();
    tapStage(3);
    StageSelectScene* stages = current<StageSelectScene>();
    // Taken after the tap on stage 3, so that tap's own click is not counted.
    const std::size_t mark = soundMark();
    app.advance(0.2f);
    tapStage(5);
    app.tapNode(button("back"));
    app.backKey();
    // A custom event has to be dropped too, or it would replace the scene while the chosen game is
    // on its way.
    vgame().sendCustomEvent(events::EVENT_GO_HOME);
    app.advance(0.2f);
    EXPECT_EQ(current<StageSelectScene>(), stages);
    EXPECT_EQ(stages->getChosenStage(), 3);
    EXPECT_TRUE(soundsSince(mark).empty());
    app.advance(0.6f);
    ASSERT_NE(playScene(), nullptr);
    EXPECT_EQ(playScene()->getStage(), 3);
}

TEST_F(StageSelectSceneTest, ExitAnimationMovesEverythingOffToTheRight) {
    StageSelectScene* stages = openStages(7);
    finishEnter();
    const float rightColumnX = key(5)->getPositionX();
    const float titleX = stages->getTitleLabel()->getPositionX();
    // Called directly, so no time goes into a tap and the samples count from the very start of the
    // animation.
    stages->animateSceneToGame(2);
    // The right column leaves first (done after 0.288 s), the title after 0.6 s.
    app.advance(0.75f);
    // The keys and the title have stopped by now, but the scene has not changed yet. The change
    // comes between 0.75 and 0.85 s, which is why other tests wait 0.9 s after a tap.
    ASSERT_EQ(current<StageSelectScene>(), stages);
    EXPECT_FLOAT_EQ(key(5)->getPositionX(), rightColumnX + 880);
    EXPECT_FLOAT_EQ(key(25)->getPositionX(), rightColumnX + 880);
    // Columns keep their spacing of 160 as they leave: column 5 goes from 720 to 1600 and column 4
    // from 560 to 1440.
    EXPECT_FLOAT_EQ(key(4)->getPositionX(), rightColumnX - 160 + 880);
    EXPECT_FLOAT_EQ(number(5)->getScale(), 0.0f);
    EXPECT_FLOAT_EQ(stages->getTitleLabel()->getPositionX(), titleX + 650);
    app.advance(0.1f);
    ASSERT_NE(playScene(), nullptr);
    EXPECT_EQ(playScene()->getStage(), 2);
}

TEST_F(StageSelectSceneTest, TutorialLetsOnlyStageOneThroughAndIsShownOnce) {
    StageSelectScene* stages = openStages(3, false);
    finishEnter();
    ASSERT_TRUE(stages->isTutorialShowing());
    engine::Node* overlay = stages->getChildByName(StageSelectScene::TUTORIAL_NAME);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getLocalZOrder(), 199);
    EXPECT_EQ(overlay->getOpacity(), 100);
    EXPECT_EQ(overlay->getContentSize(), engine::Size(800, 1200));
    // Stage 1's key and number are lifted above the overlay at 199, so they stand out from the
    // shade that covers the rest.
    EXPECT_EQ(key(1)->getLocalZOrder(), 201);
    EXPECT_EQ(number(1)->getLocalZOrder(), 202);
    ASSERT_EQ(overlay->getChildrenCount(), 2u);
    // The arrow has to be the first child and the hint the second, as they are told apart by
    // position in the list.
    auto* arrow = dynamic_cast<engine::Sprite*>(overlay->getChildren()[0].get());
    auto* hint = dynamic_cast<engine::Sprite*>(overlay->getChildren()[1].get());
    ASSERT_TRUE(arrow && hint);
    EXPECT_EQ(arrow->getResourceName(), "tut_arrow.png");
    EXPECT_EQ(hint->getResourceName(), "tut2.png");
    // Stage 1 sits at y 886. The arrow is 140 below it and the hint another 270 below the arrow,
    // which gives 476.
    EXPECT_EQ(hint->getPosition(), engine::Vec2(400, 886 - 140 - 270));
    EXPECT_NEAR(arrow->getPositionY(), 886 - 140, 20.5f); // it bobs

    // Other stages and the two buttons do nothing.
    const std::size_t mark = soundMark();
    tapStage(2);
    app.tapNode(button("back"));
    app.tapNode(button("menu"));
    app.advance(0.5f);
    EXPECT_EQ(current<StageSelectScene>(), stages);
    EXPECT_FALSE(stages->isBusy());
    EXPECT_EQ(topOverlay(), nullptr);
    EXPECT_TRUE(soundsSince(mark).empty());
    EXPECT_TRUE(port.callsOf("trackEventDDNA").empty());

    tapStage(1);
    // The overlay goes as soon as stage 1 is tapped, before the exit animation has run.
    EXPECT_FALSE(stages->isTutorialShowing());
    EXPECT_EQ(stages->getChildByName(StageSelectScene::TUTORIAL_NAME), nullptr);
    EXPECT_TRUE(keys::read(settings(), keys::TUT2_SHOWN));
    // The flag must be saved and not merely set, so no unsaved change may remain.
    EXPECT_FALSE(settings().isDirty());
    EXPECT_EQ(callsNamed("trackEventDDNA", "tutorialComplete").size(), 1u);
    EXPECT_EQ(callsNamed("trackEventDDNA", "tutorialComplete")[0].args,
              (std::vector<std::string>{"tutorialComplete", ""}));
    EXPECT_EQ(soundsSince(mark), (std::vector<std::string>{"sounds/Click.mp3"}));
    app.advance(0.9f);
    ASSERT_NE(playScene(), nullptr);
    EXPECT_EQ(playScene()->getStage(), 1);

    // Next time there is no tutorial.
    openStages(3, keys::read(settings(), keys::TUT2_SHOWN));
    finishEnter();
    EXPECT_FALSE(current<StageSelectScene>()->isTutorialShowing());
    EXPECT_EQ(current<StageSelectScene>()->getChildByName(StageSelectScene::TUTORIAL_NAME), nullptr);
}

TEST_F(StageSelectSceneTest, BackKeyStillWorksDuringTheTutorial) {
    openStages(0, false);
    finishEnter();
    ASSERT_TRUE(current<StageSelectScene>()->isTutorialShowing());
    // The back key is let through although the back button is blocked during the tutorial. Leaving
    // this way does not mark the tutorial as seen, so it will show again.
    app.backKey();
    app.step();
    EXPECT_NE(current<game::HomeScene>(), nullptr);
    EXPECT_FALSE(keys::read(settings(), keys::TUT2_SHOWN));
}

TEST_F(StageSelectSceneTest, BackKeyAndBackButtonGoToTheBoardAfterTheClick) {
    for (bool useKey : {true, false}) {
        // Opened afresh in each round, because the round before ended on the board.
        openStages(2);
        finishEnter();
        const std::size_t mark = soundMark();
        if (useKey)
            app.backKey();
        else
            app.tapNode(button("back"));
        app.step();
        EXPECT_EQ(soundsSince(mark), (std::vector<std::string>{"sounds/Click.mp3"}));
        EXPECT_NE(current<game::HomeScene>(), nullptr) << (useKey ? "key" : "button");
    }
}

TEST_F(StageSelectSceneTest, MenuButtonOpensTheSideMenuAndTheBackKeyClosesIt) {
    StageSelectScene* stages = openStages(2);
    finishEnter();
    // Remembered because opening the menu moves the bars away and closing it has to bring them
    // back to exactly this place.
    const engine::Vec2 bar = stages->getMenuBars()[0]->getPosition();
    app.tapNode(button("menu"));
    app.advance(0.3f);
    ASSERT_NE(dynamic_cast<game::SideMenu*>(topOverlay()), nullptr);
    EXPECT_FALSE(stages->getMenuBars()[0]->isVisible());
    // Lets the menu finish opening before the back key, which must close the menu and leave the
    // scene where it is.
    app.advance(1.0f);
    app.backKey();
    app.advance(0.3f);
    EXPECT_EQ(topOverlay(), nullptr);
    EXPECT_EQ(current<StageSelectScene>(), stages);
    app.advance(0.4f);
    EXPECT_TRUE(stages->getMenuBars()[0]->isVisible());
    EXPECT_EQ(stages->getMenuBars()[0]->getPosition(), bar);
}

TEST_F(StageSelectSceneTest, ShowMessagePopupOpensOnTheDimLayerEvenDuringTheEnterAnimation) {
    settings().setStringForKey(keys::CM_TITLE_TEXT.name, "News");
    StageSelectScene* stages = openStages(2);
    ASSERT_TRUE(stages->isBusy());
    // This event is handled even while the scene is busy, unlike the data settings and go home
    // events in the next test.
    vgame().sendCustomEvent(events::EVENT_SHOW_MESSAGE_POPUP);
    auto* popup = dynamic_cast<game::VMessagePopup*>(topOverlay());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getParent(), stages->getDimLayer());
    EXPECT_TRUE(popup->showing());
}

TEST_F(StageSelectSceneTest, OtherEventsWaitForTheAnimationToEnd) {
    StageSelectScene* stages = openStages(2);
    vgame().sendCustomEvent(events::EVENT_SHOW_DATA_SETTINGS);
    vgame().sendCustomEvent(events::EVENT_GO_HOME);
    app.step();
    EXPECT_EQ(topOverlay(), nullptr);
    EXPECT_EQ(current<StageSelectScene>(), stages);

    finishEnter();
    // The events sent earlier were dropped, not queued: a kept EVENT_GO_HOME would have left this
    // scene by now, so both are sent again.
    vgame().sendCustomEvent(events::EVENT_SHOW_DATA_SETTINGS);
    EXPECT_NE(dynamic_cast<game::DataSettingsDialog*>(topOverlay()), nullptr);
    // Going home works even with the dialog still open.
    vgame().sendCustomEvent(events::EVENT_GO_HOME);
    app.step();
    EXPECT_NE(current<game::HomeScene>(), nullptr);
}

TEST_F(StageSelectSceneTest, ANegativeStoredProgressReadsAsNothingSolved) {
    // The value -4 is raised to 0. Taken as it is, the current stage would be -3 and no key would
    // turn green.
    StageSelectScene* stages = openStages(-4);
    EXPECT_EQ(stages->getProgress(), 0);
    finishEnter();
    EXPECT_FALSE(stages->isBusy());
    EXPECT_EQ(key(1)->getResourceName(), "key-green.png");
}

TEST_F(StageSelectSceneTest, ANamespaceWithoutATitleShowsTheNamespace) {
    StageSelectScene* stages = openStages(0, true, "stats");
    // The list does hold a title for this namespace, "Stats", but the entry is not a category. The
    // small first letter shows that the namespace is used in its place.
    EXPECT_EQ(stages->getTitleLabel()->getString(), "s t a t s ");
}

} // namespace
} // namespace scenes_test
