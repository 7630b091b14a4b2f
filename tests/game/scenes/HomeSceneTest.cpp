// The category board: tiles, badges, the category list it fills, the tutorial, the exit animation,
// the menu button, the back key and the custom events.
#include "ScenesFixture.h"

#include "game/core/CustomEvents.h"
#include "game/core/SettingsKeys.h"
#include "game/dialogs/DataSettingsDialog.h"
#include "game/scenes/HomeScene.h"
#include "game/scenes/StageSelectScene.h"
#include "game/scenes/StatsScene.h"
#include "game/ui/ControlFocus.h"
#include "game/ui/SideMenu.h"
#include "game/ui/VLabel.h"
#include "game/ui/VMessagePopup.h"
#include "tests/support/RecordingNavigator.h"

#include "engine/scene/NodeQueries.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"

namespace scenes_test {
namespace {

using game::HomeScene;
namespace keys = game::keys;
namespace events = game::events;

// Four categories come first and two action entries last, so the tiles at indexes 0 to 3 have
// stages and those at 4 and 5 do not. Tests that count categories expect 4, tests that count tiles
// expect 6.
const char* const SIX_ENTRIES = R"([
  {"type": "category", "namespace": "animals", "title": "Animals"},
  {"type": "category", "namespace": "countries", "title": "Countries"},
  {"type": "category", "namespace": "movies", "title": "Movies"},
  {"type": "category", "namespace": "songs", "title": "Songs"},
  {"type": "stats", "namespace": "stats", "title": "Stats"},
  {"type": "moreapps", "namespace": "moreapps", "title": "More Apps"}
])";

// Shared steps for the board tests. A test writes its category list and settings first, then calls
// openBoard, because the scene reads them while it is being built. The helpers below ask for the
// current scene on each call, so after a second openBoard they answer for the newer board, and
// they need a HomeScene to be the current one.
class HomeSceneTest : public ScenesFixture {
protected:
    HomeSceneTest() { preloadArt(); }

    // The tutorial flag is written before the scene is created, since it decides whether the
    // tutorial starts. The default of true keeps the overlay out of the tests that are about
    // something else.
    HomeScene* openBoard(bool tutorialSeen = true) {
        keys::write(settings(), keys::TUT1_SHOWN, tutorialSeen);
        show(HomeScene::createScene());
        return current<HomeScene>();
    }
    engine::ImageView* tile(const std::string& name) { return current<HomeScene>()->getTile(name); }
    engine::Node* menuButton() { return current<HomeScene>()->getChildByName(HomeScene::MENU_BUTTON_NAME); }
    // Popups, dialogs and the side menu are put on the dim layer, so its last child is the one on
    // top. An empty layer gives nullptr, which the tests use to say that nothing is open.
    engine::Node* topOverlay() {
        engine::ColorLayer* dim = current<HomeScene>()->getDimLayer();
        return dim->getChildren().empty() ? nullptr : dim->getChildren().back().get();
    }
    // Returns copies of the positions, so a list taken before a tap keeps the old places and can
    // be compared with where the bars stand later.
    std::vector<engine::Vec2> menuBarPositions() {
        std::vector<engine::Vec2> positions;
        for (const auto& bar : current<HomeScene>()->getMenuBars())
            positions.push_back(bar->getPosition());
        return positions;
    }
};

TEST_F(HomeSceneTest, ReportsTheScreenAndBuildsTheTopBar) {
    writeCategoryList(SIX_ENTRIES);
    HomeScene* board = openBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(callsNamed("engagementWithDecisionPoint", "HomeScreen").size(), 1u);
    EXPECT_EQ(board->getColor(), engine::Color3B(32, 19, 47));

    // 800 x 1200 is screen profile 3: the top bar is a tenth of the height.
    engine::Node* topBar = board->getChildByName(HomeScene::TOP_BAR_NAME);
    ASSERT_NE(topBar, nullptr);
    EXPECT_EQ(topBar->getContentSize(), engine::Size(800, 120));
    EXPECT_EQ(topBar->getBoundingBox().getMinY(), 1080);
    EXPECT_EQ(menuButton()->getPosition(), engine::Vec2(690, 1140));
    // The middle bar sits on the centre of the top bar, 1080 + 120 / 2 = 1140, and the other two
    // lie 16 points above and below it.
    EXPECT_EQ(menuBarPositions(), (std::vector<engine::Vec2>{{690, 1156}, {690, 1140}, {690, 1124}}));

    engine::ScrollView* scroll = board->getScrollArea();
    EXPECT_EQ(scroll->getContentSize(), engine::Size(800, 1080));
    // The scroll area is what remains under the top bar, 1200 - 120 = 1080 points. Its content is
    // 1610 points high, so there is something to scroll even with six tiles.
    EXPECT_EQ(scroll->getInnerContainerSize(), engine::Size(800, 1610));
    EXPECT_TRUE(scroll->isBounceEnabled());
    EXPECT_EQ(board->getDimLayer()->getLocalZOrder(), 100);
    EXPECT_EQ(board->getDimLayer()->getOpacity(), 0);
}

// Columns are 196 points apart starting at 106, and rows go down by 230 from 1490. Tile 5 is in
// row 5 / 4 = 1, column 5 % 4 = 1, which gives x = 106 + 196 = 302 and y = 1490 - 230 = 1260.
TEST_F(HomeSceneTest, PlacesSixTilesInRowsOfFour) {
    writeCategoryList(SIX_ENTRIES);
    HomeScene* board = openBoard();
    const std::vector<std::pair<std::string, engine::Vec2>> expected = {
        {"animals", {106, 1490}}, {"countries", {302, 1490}}, {"movies", {498, 1490}},
        {"songs", {694, 1490}},   {"stats", {106, 1260}},     {"moreapps", {302, 1260}},
    };
    ASSERT_EQ(board->getTiles().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        engine::ImageView* t = board->getTiles()[i].get();
        EXPECT_EQ(t->getName(), expected[i].first);
        EXPECT_EQ(t->getPosition(), expected[i].second) << expected[i].first;
        EXPECT_EQ(t->getParent(), board->getScrollArea()->getInnerContainer());
        EXPECT_EQ(t->getResourceName(), "round-rect-white.png");
        EXPECT_TRUE(t->isTouchEnabled());
        // The title is expected as the last child, after the icon and a possible badge. Its y of
        // -20 puts it below the tile's lower edge.
        auto* title =
            dynamic_cast<game::VLabel*>(t->getChildren().empty() ? nullptr : t->getChildren().back().get());
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getPosition(), engine::Vec2(t->getContentSize().width / 2, -20));
    }
    // The cast needs no check of its own here: the loop has already stopped the test if a tile's
    // last child is not a label.
    EXPECT_EQ(dynamic_cast<game::VLabel*>(board->getTiles()[5]->getChildren().back().get())->getString(),
              "More Apps");
}

TEST_F(HomeSceneTest, FillsTheCategoryListWithCategoriesOnly) {
    writeCategoryList(SIX_ENTRIES);
    // A leftover entry is planted before the board is built. It has to be gone afterwards, which
    // shows that the list is replaced and not appended to.
    vgame().getCategoryList() = {"stale"};
    openBoard();
    EXPECT_EQ(vgame().getCategoryList(),
              (std::vector<std::string>{"animals", "countries", "movies", "songs"}));
    EXPECT_EQ(vgame().getTitleMap().size(), 4u);
    EXPECT_EQ(vgame().getCategoryName("countries"), "Countries");
    // The stats entry has a title in the JSON, but action entries stay out of the title map, and a
    // name that is not in the map gives an empty string.
    EXPECT_EQ(vgame().getCategoryName("stats"), "");
    // Built again, the lists are rebuilt rather than extended.
    openBoard();
    EXPECT_EQ(vgame().getCategoryList().size(), 4u);
}

// A repeated namespace is not merged: it takes a second place in the list and a second tile in the
// next column. The title map has one entry for a name, and the later title does not overwrite it.
TEST_F(HomeSceneTest, DuplicateNamespacesKeepTheFirstTitle) {
    writeCategoryList(R"([{"type": "category", "namespace": "animals", "title": "Animals"},
                          {"type": "category", "namespace": "animals", "title": "Beasts"}])");
    HomeScene* board = openBoard();
    EXPECT_EQ(vgame().getCategoryList(), (std::vector<std::string>{"animals", "animals"}));
    EXPECT_EQ(vgame().getCategoryName("animals"), "Animals");
    ASSERT_EQ(board->getTiles().size(), 2u);
    EXPECT_EQ(board->getTiles()[1]->getPosition(), engine::Vec2(302, 1490));
}

TEST_F(HomeSceneTest, ActionTilesHaveNoBadgeAndASlightlyLargerIcon) {
    writeCategoryList(SIX_ENTRIES);
    // Progress is stored for the action tile as well, so its missing badge must come from the kind
    // of tile and not from a progress of zero. The same value of 5 on "animals" does produce a
    // badge.
    settings().setIntegerForKey("stats_pos", 5);
    settings().setIntegerForKey("animals_pos", 5);
    openBoard();
    engine::Node* categoryIcon = tile("animals")->getChildByTag(HomeScene::ICON_TAG);
    engine::Node* actionIcon = tile("stats")->getChildByTag(HomeScene::ICON_TAG);
    ASSERT_TRUE(categoryIcon && actionIcon);
    EXPECT_FLOAT_EQ(categoryIcon->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(actionIcon->getScale(), 0.5f * 1.01f);
    const engine::Size size = tile("stats")->getContentSize();
    EXPECT_EQ(actionIcon->getPosition(), engine::Vec2(size.width / 2, size.height / 2));
    EXPECT_NE(tile("animals")->getChildByName(HomeScene::BADGE_NAME), nullptr);
    EXPECT_EQ(tile("stats")->getChildByName(HomeScene::BADGE_NAME), nullptr);
    EXPECT_EQ(tile("moreapps")->getChildByName(HomeScene::BADGE_NAME), nullptr);
}

struct BadgeCase {
    int progress;
    const char* frame; // "" for no badge
    const char* text;  // "" for no percentage
};

// Runs the board fixture once for each badge case. The progress goes in under "countries_pos"
// before the board is opened, as badges are made together with the tiles.
class HomeBadgeTest : public HomeSceneTest, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(HomeBadgeTest, ShowsProgress) {
    const BadgeCase& c = GetParam();
    writeCategoryList(SIX_ENTRIES);
    settings().setIntegerForKey("countries_pos", c.progress);
    openBoard();
    auto* badge = dynamic_cast<engine::Sprite*>(tile("countries")->getChildByName(HomeScene::BADGE_NAME));
    if (std::string(c.frame).empty()) {
        EXPECT_EQ(badge, nullptr);
        return;
    }
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getResourceName(), c.frame);
    const engine::Size size = tile("countries")->getContentSize();
    // The badge is centred 12 points in from the tile's top right corner on both axes.
    EXPECT_EQ(badge->getPosition(), engine::Vec2(size.width - 12, size.height - 12));
    // The label is looked for as the badge's first child. A badge without children gives nullptr,
    // which is what a finished category should show, since its picture has no percentage on it.
    auto* label =
        badge->getChildren().empty() ? nullptr : dynamic_cast<game::VLabel*>(badge->getChildren()[0].get());
    if (std::string(c.text).empty()) {
        EXPECT_EQ(label, nullptr);
    } else {
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), c.text);
        EXPECT_EQ(label->getPosition(),
                  engine::Vec2(badge->getContentSize().width / 2, badge->getContentSize().height / 2));
    }
}

// The percentage is the progress out of 25 stages, four points a stage: 12 gives 12 * 100 / 25 =
// 48. Zero and negative values show no badge, 24 is the last value with a percentage, and 25
// changes to the completed picture.
INSTANTIATE_TEST_SUITE_P(
    Progress, HomeBadgeTest,
    ::testing::Values(BadgeCase{0, "", ""}, BadgeCase{-3, "", ""}, BadgeCase{1, "circle_blue.png", "4%"},
                      BadgeCase{5, "circle_blue.png", "20%"}, BadgeCase{12, "circle_blue.png", "48%"},
                      BadgeCase{24, "circle_blue.png", "96%"}, BadgeCase{25, "circle_completed.png", ""}),
    [](const auto& info) {
        // Test names may not contain a minus sign, so the negative case gets a word in place of
        // its number.
        const int p = info.param.progress;
        return p < 0 ? "Negative" : "P" + std::to_string(p);
    });

TEST_F(HomeSceneTest, ChoosingACategoryAnimatesOutThenOpensItsStages) {
    writeCategoryList(SIX_ENTRIES);
    HomeScene* board = openBoard();
    const std::size_t mark = soundMark();
    app.tapNode(tile("countries"));
    // The clock is read after the tap, so one frame is taken off to get the moment of the tap. The
    // check further down is timed from here, however many frames the taps in between use up.
    const double clickedAt = app.engine().getTotalTime() - testing_support::FRAME;
    EXPECT_TRUE(board->isLeaving());
    EXPECT_EQ(soundsSince(mark), (std::vector<std::string>{"sounds/Click.mp3"}));

    // During the animation another tile, the menu button and the back key do nothing.
    app.advance(0.1f);
    app.tapNode(tile("movies"));
    app.tapNode(menuButton());
    app.backKey();
    EXPECT_FALSE(app.engine().isEnded());
    EXPECT_EQ(soundsSince(mark).size(), 1u);
    EXPECT_TRUE(board->getDimLayer()->getChildren().empty());

    // 0.675 s after the tap: the other columns have slid 800 points right, the chosen tile slides.
    app.advance(static_cast<float>(clickedAt + 0.675 - app.engine().getTotalTime()));
    // The scene must still be the same board at this point, otherwise the tile lookups below would
    // have no board to ask. The next 0.05 s brings the change, so it falls between about 0.675 and
    // 0.725 s after the tap.
    ASSERT_EQ(current<HomeScene>(), board);
    // Tiles of the other columns have finished their 800 points: 106 + 800 = 906 and 694 + 800 =
    // 1494. The chosen tile started at 302 and is still short of 302 + 800 = 1102, so it is the
    // last to leave.
    EXPECT_EQ(tile("animals")->getPositionX(), 906);
    EXPECT_EQ(tile("songs")->getPositionX(), 1494);
    EXPECT_EQ(tile("stats")->getPositionX(), 906);
    EXPECT_GT(tile("countries")->getPositionX(), 302);
    EXPECT_LT(tile("countries")->getPositionX(), 1102);
    EXPECT_FLOAT_EQ(tile("countries")->getScale(), 1.0f);

    app.advance(0.05f);
    auto* stages = current<game::StageSelectScene>();
    ASSERT_NE(stages, nullptr);
    EXPECT_EQ(stages->getCategoryName(), "countries");
}

// The sweep covers six rows of four. Index 23 is the last tile to move, from 694 to 1494, while 24
// and 25 in the seventh row stay at 106 and 302. That row is at 1490 - 6 * 230 = 110.
TEST_F(HomeSceneTest, OnlyTheFirstTwentyFourTilesAreSwept) {
    writeCategories(26);
    HomeScene* board = openBoard();
    ASSERT_EQ(board->getTiles().size(), 26u);
    EXPECT_EQ(board->getTiles()[24]->getPosition(), engine::Vec2(106, 110));
    // The animation is started directly, without a tap, so the test does not depend on which tiles
    // are in view.
    board->animateToStagePicking(board->getTiles()[1].get());
    app.advance(0.68f);
    EXPECT_EQ(board->getTiles()[0]->getPositionX(), 906);
    EXPECT_EQ(board->getTiles()[23]->getPositionX(), 1494);
    EXPECT_EQ(board->getTiles()[24]->getPositionX(), 106);
    EXPECT_EQ(board->getTiles()[25]->getPositionX(), 302);
}

TEST_F(HomeSceneTest, TabBringsATileBelowTheFoldIntoSightAndEnterOpensIt) {
    writeCategories(26);
    HomeScene* board = openBoard();
    engine::ScrollView* area = board->getScrollArea();
    ASSERT_NE(area, nullptr);
    // The view's rectangle is taken before any key is pressed. Scrolling moves the content inside
    // the area and not the area itself, so the same rectangle serves for the check after the
    // scroll.
    const engine::Rect view = engine::worldBoundingBox(area);
    engine::ImageView* last = board->getTiles()[25].get();
    // Without this precondition the test would prove nothing: a tile that was visible from the
    // start would pass the checks below without any scrolling.
    ASSERT_FALSE(view.containsPoint(engine::worldCentre(last)))
        << "the fixture's last tile starts out of sight";

    game::ControlFocus focus;
    focus.install(app.engine().eventDispatcher());
    // Shift+Tab from nothing is the last control: the board scrolls until the tile is in its view.
    app.key(engine::KeyCode::BACK_TAB);
    ASSERT_EQ(focus.focused(), last);
    const engine::Rect shown = engine::worldBoundingBox(last);
    // Half a point of slack on both edges allows for rounding in the scroll position.
    EXPECT_GE(shown.getMinY(), view.getMinY() - 0.5f);
    EXPECT_LE(shown.getMaxY(), view.getMaxY() + 0.5f);
    ASSERT_NE(focus.getRing(), nullptr);
    EXPECT_TRUE(focus.getRing()->isVisible());
    // Enter taps it where it now is.
    app.key(engine::KeyCode::ENTER);
    app.advance(0.8f);
    auto* stages = current<game::StageSelectScene>();
    ASSERT_NE(stages, nullptr);
    EXPECT_EQ(stages->getCategoryName(), "animals25");
}

// The click is heard as soon as the key is pressed, and the end of the app is checked one step
// later. With no overlay open and no tutorial, nothing else takes the key.
TEST_F(HomeSceneTest, BackKeyOnABareBoardEndsTheAppAfterTheClick) {
    writeCategoryList(SIX_ENTRIES);
    openBoard();
    const std::size_t mark = soundMark();
    app.backKey();
    EXPECT_EQ(soundsSince(mark), (std::vector<std::string>{"sounds/Click.mp3"}));
    app.step();
    EXPECT_TRUE(app.engine().isEnded());
}

// Ending the app must not depend on a click being played. Sound is switched off before the board
// is built, and the sound list has to stay empty while the app still ends.
TEST_F(HomeSceneTest, BackKeyWithoutSoundStillEndsTheApp) {
    writeCategoryList(SIX_ENTRIES);
    vgame().setSoundEnabled(false);
    openBoard();
    const std::size_t mark = soundMark();
    app.backKey();
    app.step();
    EXPECT_TRUE(soundsSince(mark).empty());
    EXPECT_TRUE(app.engine().isEnded());
}

// Follows the tutorial from the first frame to the next board. Passing false to openBoard leaves
// the tutorial unseen, and tapping "animals" must both end it and act as an ordinary choice of
// that category.
TEST_F(HomeSceneTest, TutorialFreezesTheBoardUntilAnimalsIsTapped) {
    writeCategoryList(SIX_ENTRIES);
    HomeScene* board = openBoard(false);
    ASSERT_TRUE(board->isTutorialShowing());
    engine::ScrollView* scroll = board->getScrollArea();
    engine::Node* overlay = scroll->getInnerContainer()->getChildByName(HomeScene::TUTORIAL_NAME);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getContentSize(), engine::Size(800, 1610));
    EXPECT_EQ(overlay->getOpacity(), 200);
    // The tile is lifted to order 100 so that it stands above the overlay, which shares the inner
    // container with it and would otherwise dim it too.
    EXPECT_EQ(tile("animals")->getLocalZOrder(), 100);
    EXPECT_FALSE(scroll->isTouchEnabled());
    // The overlay scrolls with the tiles and cannot reach the top bar. The dim layer is therefore
    // moved up to 1080, where it covers the bar alone, and both have opacity 200 so that the
    // screen looks evenly dimmed.
    EXPECT_EQ(board->getDimLayer()->getPositionY(), 1200 - 120);
    EXPECT_EQ(board->getDimLayer()->getOpacity(), 200);
    // The order of the two children matters to the casts below: the arrow is first and the hint
    // second. Both are placed relative to the "animals" tile, whose y is 1490.
    ASSERT_EQ(overlay->getChildrenCount(), 2u);
    auto* arrow = dynamic_cast<engine::Sprite*>(overlay->getChildren()[0].get());
    auto* hint = dynamic_cast<engine::Sprite*>(overlay->getChildren()[1].get());
    ASSERT_TRUE(arrow && hint);
    EXPECT_EQ(arrow->getResourceName(), "tut_arrow.png");
    // One frame has passed: the bobbing has only just begun.
    EXPECT_NEAR(arrow->getPositionX(), 270, 1.0f);
    EXPECT_NEAR(arrow->getPositionY(), 1490 - 170, 1.0f);
    EXPECT_EQ(hint->getResourceName(), "tut1.png");
    EXPECT_EQ(hint->getPosition(), engine::Vec2(430, 1490 - 350));
    // The arrow bobs: half a second in it has moved up and to the left.
    app.advance(0.5f);
    EXPECT_NEAR(arrow->getPositionX(), 250, 1.0f);
    EXPECT_NEAR(arrow->getPositionY(), 1340, 1.0f);

    // The menu button and the other tiles do nothing.
    const auto bars = menuBarPositions();
    app.tapNode(menuButton());
    app.tapNode(tile("countries"));
    app.tapNode(tile("stats"));
    app.advance(0.5f);
    // Half a second is longer than the 0.25 s the side menu takes to open, so a tap that had been
    // accepted would show by now in the positions of the bars.
    EXPECT_EQ(menuBarPositions(), bars);
    EXPECT_TRUE(board->isTutorialShowing());
    EXPECT_FALSE(board->isLeaving());
    EXPECT_TRUE(port.callsOf("moreApps").empty());
    EXPECT_EQ(current<HomeScene>(), board);

    // "animals" ends the tutorial for good and is chosen at once.
    app.tapNode(tile("animals"));
    EXPECT_FALSE(board->isTutorialShowing());
    EXPECT_TRUE(board->isLeaving());
    EXPECT_EQ(scroll->getInnerContainer()->getChildByName(HomeScene::TUTORIAL_NAME), nullptr);
    EXPECT_TRUE(scroll->isTouchEnabled());
    // The dim layer has to go back to y = 0 and full transparency, because popups and the side
    // menu are shown on it and would appear shifted up by 1080 points.
    EXPECT_EQ(board->getDimLayer()->getPositionY(), 0);
    EXPECT_EQ(board->getDimLayer()->getOpacity(), 0);
    EXPECT_TRUE(keys::read(settings(), keys::TUT1_SHOWN));
    EXPECT_FALSE(settings().isDirty()); // flushed at once
    app.advance(0.75f);
    ASSERT_NE(current<game::StageSelectScene>(), nullptr);
    EXPECT_EQ(current<game::StageSelectScene>()->getCategoryName(), "animals");

    // The next board has no tutorial.
    show(HomeScene::createScene());
    EXPECT_FALSE(current<HomeScene>()->isTutorialShowing());
    EXPECT_EQ(
        current<HomeScene>()->getScrollArea()->getInnerContainer()->getChildByName(HomeScene::TUTORIAL_NAME),
        nullptr);
}

// A message that arrives while the tutorial holds the dim layer is kept back and not dropped. It
// is not shown on the board while that is leaving either, and opens once the stage selection is
// there. The shown count stays empty until then, so a waiting message is not reported early.
TEST_F(HomeSceneTest, AMessageDuringTheTutorialWaitsAndLandsOnScreenOnTheNextScene) {
    writeCategoryList(SIX_ENTRIES);
    HomeScene* board = openBoard(false);
    ASSERT_TRUE(board->isTutorialShowing());
    vgame().sendCustomEvent(events::EVENT_SHOW_MESSAGE_POPUP);
    app.advance(0.5f);
    EXPECT_EQ(topOverlay(), nullptr) << "the tutorial keeps the dim layer";
    EXPECT_TRUE(port.callsOf("trackCMShown").empty());
    EXPECT_EQ(board->getDimLayer()->getOpacity(), 200) << "the top bar stays dimmed";

    // "animals" ends the tutorial and leaves the board at once: the message waits for the next screen.
    app.tapNode(tile("animals"));
    EXPECT_EQ(topOverlay(), nullptr) << "not on the leaving board";
    app.advance(0.75f);
    auto* stages = current<game::StageSelectScene>();
    ASSERT_NE(stages, nullptr);
    const auto& overlays = stages->getDimLayer()->getChildren();
    auto* popup = overlays.empty() ? nullptr : dynamic_cast<game::VMessagePopup*>(overlays.back().get());
    ASSERT_NE(popup, nullptr);
    // One call in total: the popup is counted when it is really shown, and the earlier attempt on
    // the board has left no trace.
    EXPECT_EQ(port.callsOf("trackCMShown").size(), 1u);
    app.advance(0.35f);
    // The panel lies within the screen once it has slid in.
    const engine::Rect panel = popup->getPanel()->getBoundingBox();
    // The panel's box is in the popup's own coordinates. Both corners are converted to world space
    // before they are compared with the screen, so a popup on a shifted layer would be caught.
    const engine::Vec2 bottom = popup->convertToWorldSpace(engine::Vec2(panel.getMinX(), panel.getMinY()));
    const engine::Vec2 top = popup->convertToWorldSpace(engine::Vec2(panel.getMaxX(), panel.getMaxY()));
    EXPECT_GE(bottom.y, 0);
    EXPECT_LE(top.y, app.engine().getVisibleSize().height);
}

// The tutorial can be left only by tapping "animals". Without that tile it must not start even
// though it has not been seen, or the frozen board would have no way out.
TEST_F(HomeSceneTest, NoTutorialWithoutAnAnimalsTile) {
    writeCategoryList(R"([{"type": "category", "namespace": "countries", "title": "Countries"}])");
    HomeScene* board = openBoard(false);
    EXPECT_FALSE(board->isTutorialShowing());
    EXPECT_TRUE(board->getScrollArea()->isTouchEnabled());
    app.tapNode(tile("countries"));
    EXPECT_TRUE(board->isLeaving());
}

TEST_F(HomeSceneTest, MenuButtonOpensTheSideMenuAndItsClosingBringsTheBarsBack) {
    writeCategoryList(SIX_ENTRIES);
    HomeScene* board = openBoard();
    const auto bars = menuBarPositions();
    app.tapNode(menuButton());
    app.advance(0.1f);
    // Checked 0.1 s in, before the menu is due. The next 0.2 s passes the 0.25 s mark, and by then
    // the bars have moved 100 points right and are hidden.
    EXPECT_EQ(topOverlay(), nullptr); // the menu opens 0.25 s after the tap
    app.advance(0.2f);
    ASSERT_NE(dynamic_cast<game::SideMenu*>(topOverlay()), nullptr);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(board->getMenuBars()[i]->getPositionX(), bars[i].x + 100);
        EXPECT_FALSE(board->getMenuBars()[i]->isVisible());
    }

    // The back key goes to the menu, which closes and tells the board.
    app.advance(1.0f);
    app.backKey();
    EXPECT_FALSE(app.engine().isEnded());
    // Closing has two stages: the menu is off the dim layer within 0.3 s, and the bars need up to
    // 0.35 s more to come back. Checking them right after the menu is gone would be too early.
    app.advance(0.3f);
    EXPECT_EQ(topOverlay(), nullptr);
    app.advance(0.35f);
    EXPECT_EQ(menuBarPositions(), bars);
    for (const auto& bar : board->getMenuBars())
        EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(app.engine().isEnded());
}

// The board below the side menu is kept as one picture while the menu slides in and rests: drawn once
// when the menu comes, then every frame is that picture plus the menu.
TEST_F(HomeSceneTest, TheSideMenuSlidesInOverOneKeptPictureOfTheBoard) {
    writeCategoryList(SIX_ENTRIES);
    openBoard();
    app.renderer().setTargetsEnabled(true);
    app.tapNode(menuButton());
    app.advance(0.25f); // the menu opens 0.25 s after the tap
    ASSERT_NE(dynamic_cast<game::SideMenu*>(topOverlay()), nullptr);
    // The counter is read when the menu is already up, and the picture may have been drawn before
    // or after that moment. This is why the check at the end allows one update as well as none.
    const unsigned updatesBefore = app.engine().overlayCacheUpdates();
    int framesOverTheKeptPicture = 0;
    constexpr int FRAMES = 40; // the slide and some rest
    for (int i = 0; i < FRAMES; ++i) {
        app.advance(1.0f / 60);
        // Counts the frames that were drawn from the kept picture. The total must equal all 40, so
        // a single full redraw of the board during the slide fails the test.
        framesOverTheKeptPicture += app.engine().lastFrameUsedOverlayCache() ? 1 : 0;
    }
    EXPECT_EQ(framesOverTheKeptPicture, FRAMES);
    EXPECT_LE(app.engine().overlayCacheUpdates() - updatesBefore, 1u);
}

// A second tap within the 0.25 s delay could open two menus and move the bars twice. One child on
// the dim layer and an offset of 100, not 200, show that neither happened.
TEST_F(HomeSceneTest, ASecondMenuTapBeforeTheSideMenuIsUpIsIgnored) {
    writeCategoryList(SIX_ENTRIES);
    HomeScene* board = openBoard();
    const auto bars = menuBarPositions();
    app.tapNode(menuButton());
    app.advance(0.1f);
    app.tapNode(menuButton());
    app.advance(0.3f);
    ASSERT_NE(dynamic_cast<game::SideMenu*>(topOverlay()), nullptr);
    EXPECT_EQ(board->getDimLayer()->getChildren().size(), 1u);
    for (std::size_t i = 0; i < bars.size(); ++i)
        EXPECT_EQ(board->getMenuBars()[i]->getPositionX(), bars[i].x + 100);

    // Closing the one menu puts the bars back where they started.
    app.advance(1.0f);
    app.backKey();
    app.advance(0.65f);
    EXPECT_EQ(topOverlay(), nullptr);
    EXPECT_EQ(menuBarPositions(), bars);
}

// The texts are stored before the event is sent, so the popup has them when it is built. The popup
// opens within the sendCustomEvent call, and no frame has to pass before it is looked for.
TEST_F(HomeSceneTest, ShowMessagePopupEventOpensThePopupOnTheDimLayer) {
    writeCategoryList(SIX_ENTRIES);
    settings().setStringForKey(keys::CM_TITLE_TEXT.name, "Hello");
    settings().setStringForKey(keys::CM_BUTTON_TEXT.name, "OK");
    openBoard();
    vgame().sendCustomEvent(events::EVENT_SHOW_MESSAGE_POPUP);
    auto* popup = dynamic_cast<game::VMessagePopup*>(topOverlay());
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->showing());
    // The back key goes to the popup, not to the board.
    app.advance(0.5f);
    app.backKey();
    // The key closes the popup at once, and the extra step gives the board the frame it would need
    // to end the app. A key that reached both would show up there.
    EXPECT_FALSE(popup->showing());
    app.step();
    EXPECT_FALSE(app.engine().isEnded());
}

TEST_F(HomeSceneTest, ShowDataSettingsEventOpensTheDialog) {
    writeCategoryList(SIX_ENTRIES);
    openBoard();
    vgame().sendCustomEvent(events::EVENT_SHOW_DATA_SETTINGS);
    EXPECT_NE(dynamic_cast<game::DataSettingsDialog*>(topOverlay()), nullptr);
}

// Names are compared exactly: a different spelling or a trailing space opens nothing, and neither
// does the go-home event on the board that is already home. After the tap the same two events have
// correct names but still open nothing, since the board is leaving.
TEST_F(HomeSceneTest, EventsAreIgnoredWhileLeavingAndForOtherNames) {
    writeCategoryList(SIX_ENTRIES);
    openBoard();
    vgame().sendCustomEvent("event_show_message_popup");
    vgame().sendCustomEvent(std::string(events::EVENT_SHOW_MESSAGE_POPUP) + " ");
    vgame().sendCustomEvent(events::EVENT_GO_HOME);
    EXPECT_EQ(topOverlay(), nullptr);
    app.tapNode(tile("animals"));
    vgame().sendCustomEvent(events::EVENT_SHOW_MESSAGE_POPUP);
    vgame().sendCustomEvent(events::EVENT_SHOW_DATA_SETTINGS);
    EXPECT_EQ(topOverlay(), nullptr);
}

TEST_F(HomeSceneTest, StatsTileSlidesInTheStatistics) {
    writeCategoryList(SIX_ENTRIES);
    openBoard();
    app.tapNode(tile("stats"));
    // The slide to the statistics takes 0.2 s, as the navigator test below records, so 0.3 s is
    // enough for the new scene to be the current one.
    app.advance(0.3f);
    EXPECT_NE(current<game::StatsScene>(), nullptr);
}

// The board opens the statistics the way the "gtl://stats" link does: one request to the navigator.
TEST_F(HomeSceneTest, StatsTileAndChosenCategoryAskTheNavigator) {
    using Call = testing_support::RecordingNavigator::Call;
    writeCategoryList(SIX_ENTRIES);
    openBoard();
    {
        // The recorder is kept to its own block, so it is gone before the second board is opened,
        // and the next recorder starts with an empty list.
        testing_support::RecordingNavigator navigator;
        app.tapNode(tile("stats"));
        // The whole list is compared, so a second request would fail too. No time is advanced
        // after the tap: statistics are asked for at once, without the exit animation.
        EXPECT_EQ(navigator.calls(), (std::vector<Call>{{"showStatistics", {"slideInFromRight 0.2"}}}));
    }
    openBoard();
    testing_support::RecordingNavigator navigator;
    app.tapNode(tile("countries"));
    // A chosen category asks for its stages after the exit animation, so the clock has to run past
    // it, about 0.7 s, before the request can be recorded.
    app.advance(1.0f);
    EXPECT_EQ(navigator.calls(), (std::vector<Call>{{"showStages", {"countries", "replace"}}}));
}

// The action leaves the board in place: the platform is asked once, one click is heard and the
// board is not marked as leaving, so its tiles can be tapped again.
TEST_F(HomeSceneTest, MoreAppsTileAsksThePlatformThenClicks) {
    writeCategoryList(SIX_ENTRIES);
    HomeScene* board = openBoard();
    const std::size_t mark = soundMark();
    app.tapNode(tile("moreapps"));
    EXPECT_EQ(port.callsOf("moreApps").size(), 1u);
    EXPECT_EQ(soundsSince(mark), (std::vector<std::string>{"sounds/Click.mp3"}));
    EXPECT_FALSE(board->isLeaving());
}

// No list is written here, so the board is built from the one that ships. The lower bound lets
// categories be added without changing the test, while the three names checked after it are those
// the board treats in a special way.
TEST_F(HomeSceneTest, ShippedListGivesAtLeastTwentyCategories) {
    HomeScene* board = openBoard();
    EXPECT_GE(vgame().getCategoryList().size(), 20u);
    EXPECT_NE(board->getTile("stats"), nullptr);
    EXPECT_NE(board->getTile("moreapps"), nullptr);
    EXPECT_NE(board->getTile("animals"), nullptr);
}

// Valid JSON with an object at the top is treated as an empty list, and the scene still opens. The
// tutorial is left unseen on purpose: with no "animals" tile it must not start.
TEST_F(HomeSceneTest, AListThatIsNotAnArrayGivesAnEmptyBoard) {
    writeCategoryList(R"({"type": "category"})");
    HomeScene* board = openBoard(false);
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->getTiles().empty());
    EXPECT_TRUE(vgame().getCategoryList().empty());
    EXPECT_FALSE(board->isTutorialShowing());
}

} // namespace
} // namespace scenes_test
