// The side menu on a host scene: its rows with and without the data-settings entry, the slide in and
// the rows' entrance, taps on rows (in place toggles, close-then-act rows), a press that slides off its
// row, a release left of the panel, the back key, and the order of the closing event and the action.
#include "tests/game/dialogs/OverlayFixture.h"

#include "game/core/CustomEvents.h"
#include "game/ui/SideMenu.h"
#include "game/ui/VLabel.h"
#include "tests/support/CaseNames.h"

namespace overlay_test {
namespace {

using game::SideMenu;
using namespace game::events;

// The settings a test needs must be written before it calls open(), because the rows the menu
// shows depend on them. Sounds, platform calls and custom events are then read back from the
// recording helpers of the base fixture.
class SideMenuTest : public OverlayFixture {
protected:
    // Shows the menu and runs one second, longer than the slide and the rows' entrance take, so
    // that tests start from a menu at rest. The port and audio logs are cleared last: a test that
    // counts sounds or calls does not see those of the opening. Gives null when creation fails, so
    // callers assert on the result before using it.
    SideMenu* open() {
        SideMenu* menu = SideMenu::createSideMenu(dimLayer.get());
        EXPECT_NE(menu, nullptr);
        if (!menu) return nullptr;
        EXPECT_TRUE(menu->show());
        app.advance(1.0f);
        port.clear();
        app.audio().clear();
        return menu;
    }
    std::vector<std::string> rowTexts(const SideMenu* menu) const {
        std::vector<std::string> texts;
        for (const auto& label : menu->getRowLabels())
            texts.push_back(label->getString());
        return texts;
    }
    // A point on a row, in world coordinates (x 200 in the panel).
    engine::Vec2 rowPoint(const SideMenu* menu, int row, float dy = 0) const {
        // The label's y is taken as a height inside the menu, and world() turns the point into
        // scene coordinates. Rows run downwards with falling y, so a negative dy leads towards the
        // next row and a positive one back towards the row before.
        return world(menu, 200, menu->getRowLabels()[row]->getPositionY() + dy);
    }
    void tapRow(const SideMenu* menu, int row) { tapAt(rowPoint(menu, row)); }
    // Height of the strip at the top of the panel that holds the close row; the other rows are
    // laid out below it. A visible height of 1200 would give 120.
    float T() { return app.engine().getVisibleSize().height * 0.10f; } // profile 1
};

// The texts for untouched settings: not logged in, ads and sound on. Their order must match the
// SideMenu::ROW_ constants, which the tests use as indices into this list and into the menu's
// labels and icons. These are indices 0 to 10, so an added data-settings row lands at 11.
const std::vector<std::string> ROWS = {
    "Close Menu", "Home",  "Invite Friends", "Share on Facebook", "Login to Facebook", "More Apps",
    "Rate App",   "Share", "Achievements",   "Video Ads Enabled", "Sound Enabled"};

TEST_F(SideMenuTest, RowsWithoutTheConsentStepHaveNoDataSettings) {
    SideMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(rowTexts(menu), ROWS);
    // One icon per row, the close row included, so one row index serves both lists.
    EXPECT_EQ(menu->getRowIcons().size(), ROWS.size());
}

TEST_F(SideMenuTest, RowsAfterTheConsentStepEndWithDataSettings) {
    // Set before open(), so the menu is built with its toggles already off instead of being
    // switched by taps. This covers the initial texts and icons; the toggle tests further down
    // cover the change in place.
    settings().setBoolForKey("consent_dialog_shown", true);
    settings().setBoolForKey("fb_connected", true);
    settings().setBoolForKey("video_ad", false);
    vgame().setSoundEnabled(false);
    SideMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> expected = ROWS;
    expected[SideMenu::ROW_FACEBOOK_LOGIN] = "Logout";
    expected[SideMenu::ROW_VIDEO_ADS] = "Video Ads Disabled";
    expected[SideMenu::ROW_SOUND] = "Sound Disabled";
    expected.push_back("Data Settings");
    EXPECT_EQ(rowTexts(menu), expected);
    EXPECT_EQ(menu->getRowIcons()[SideMenu::ROW_VIDEO_ADS]->getResourceName(), "menu_video_d.png");
    EXPECT_EQ(menu->getRowIcons()[SideMenu::ROW_SOUND]->getResourceName(), "menu-sound-disable.png");
    const float H = menu->getPanelHeight();
    // The height from which the rows below the top strip are measured. With H at 1200 and T() at
    // 120, v is 1030 and the data-settings icon belongs at 170.
    const float v = H - T() - 50;
    EXPECT_FLOAT_EQ(menu->getRowIcons()[SideMenu::ROW_DATA_SETTINGS]->getPositionY(), v - 860);
    EXPECT_EQ(menu->getRowIcons()[SideMenu::ROW_DATA_SETTINGS]->getResourceName(), "data-settings.png");
}

TEST_F(SideMenuTest, SlidesInFromTheRightAndBringsTheRowsIn) {
    // Does not go through open(), which would run the animation to its end and clear the opening
    // sound that is checked here.
    SideMenu* menu = SideMenu::createSideMenu(dimLayer.get());
    ASSERT_NE(menu, nullptr);
    const engine::Size dim = dimLayer->getContentSize();
    // The menu's x is the left edge of the panel, so at the full width of the dim layer the panel
    // sits just outside on the right. Once slid in, its x is smaller by the panel's 450.
    EXPECT_FLOAT_EQ(menu->getPositionX(), dim.width);
    EXPECT_FLOAT_EQ(menu->getPositionY(), dim.height);
    EXPECT_EQ(menu->getContentSize().width, 450);
    EXPECT_EQ(menu->getContentSize().height, app.engine().getVisibleSize().height);
    EXPECT_FALSE(menu->getHighlight()->isVisible());
    // The bars start 100 past the 450 wide panel and travel 500 to the left, ending at 50.
    EXPECT_FLOAT_EQ(menu->getMenuBars()[0]->getPositionX(), 550);
    ASSERT_TRUE(menu->show());
    // A second show() while the menu is up is refused, and the count of one below proves that it
    // does not repeat the sound either.
    EXPECT_FALSE(menu->show());
    EXPECT_EQ(soundCount("SideBar_Open.mp3"), 1u);
    // The slide and the dimming must be complete after 0.2 s. The bars and rows have movements of
    // their own, which is why they are checked only after a further second and with a small
    // tolerance.
    app.advance(0.2f);
    EXPECT_FLOAT_EQ(menu->getPositionX(), dim.width - 450);
    EXPECT_EQ(dimLayer->getOpacity(), 210);
    app.advance(1.0f);
    for (const auto& bar : menu->getMenuBars())
        EXPECT_NEAR(bar->getPositionX(), 50, 0.01);
    // The close row is drawn with the three bars, and its label stands at 150 instead of 110. That
    // is why the loop over the other rows starts at 1.
    EXPECT_NEAR(menu->getRowLabels()[0]->getPositionX(), 150, 0.01);
    for (std::size_t k = 1; k < menu->getRowIcons().size(); ++k) {
        EXPECT_NEAR(menu->getRowIcons()[k]->getPositionX(), 60, 0.01) << k;
        EXPECT_NEAR(menu->getRowLabels()[k]->getPositionX(), 110, 0.01) << k;
    }
    // The middle of the top strip: the close row's icon is centred there, with the outer bars 16
    // above and below it.
    const float y0 = menu->getPanelHeight() - T() * 0.5f;
    EXPECT_FLOAT_EQ(menu->getRowIcons()[0]->getPositionY(), y0);
    EXPECT_FLOAT_EQ(menu->getMenuBars()[0]->getPositionY(), y0 + 16);
    EXPECT_FLOAT_EQ(menu->getMenuBars()[2]->getPositionY(), y0 - 16);
}

TEST_F(SideMenuTest, TheHighlightFollowsThePressedRow) {
    SideMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    const engine::Vec2 share = rowPoint(menu, SideMenu::ROW_SHARE);
    // The finger stays down across a step, so the highlight is seen during the press. tapAt()
    // would already have released it.
    app.touchDown(share.x, share.y);
    app.step();
    EXPECT_TRUE(menu->getHighlight()->isVisible());
    EXPECT_FLOAT_EQ(menu->getHighlight()->getPositionY(),
                    menu->getRowIcons()[SideMenu::ROW_SHARE]->getPositionY());
    app.touchUp(share.x, share.y);
    app.step();
    EXPECT_FALSE(menu->getHighlight()->isVisible());
}

TEST_F(SideMenuTest, SlidingOffARowCancelsAndReleasingLeftOfThePanelCloses) {
    SideMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    const engine::Vec2 share = rowPoint(menu, SideMenu::ROW_SHARE);
    // Just past the row's touch band (half of ROW_TOUCH_HEIGHT each side of its label).
    for (float dy : {44.0f, -44.0f}) {
        // The press begins on the row and ends outside its band. The menu must stay open with the
        // highlight gone, so where the finger lifts matters as well as where it landed.
        app.drag({share, share + engine::Vec2(0, dy)});
        EXPECT_TRUE(menu->showing()) << dy;
        EXPECT_FALSE(menu->getHighlight()->isVisible());
    }
    // Within the band it still counts... but first, a release on the dimmed scene left of the panel.
    const engine::Vec2 leftOfPanel = world(menu, -11, 300);
    // Eleven units left of the panel's edge is far enough to close the menu, while the next test
    // releases at 9 and keeps it open. The limit therefore lies between the two. The press began
    // on a row, which shows that the release point alone decides this.
    app.drag({share, leftOfPanel});
    // showing() turns false as soon as closing starts, while the closing event is looked for only
    // after the slide out has had time to finish.
    EXPECT_FALSE(menu->showing());
    app.advance(0.3f);
    EXPECT_EQ(events, std::vector<std::string>{EVENT_SIDE_MENU_CLOSED});
    EXPECT_TRUE(port.calls().empty());
    // The dimmed scene under the release point gets no touch, even though the point is outside the
    // panel.
    EXPECT_EQ(sceneTouches, 0);
}

TEST_F(SideMenuTest, AReleaseJustLeftOfThePanelEdgeKeepsItOpen) {
    SideMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    tapAt(world(menu, -9, 300));
    app.advance(0.3f);
    EXPECT_TRUE(menu->showing());
    EXPECT_EQ(sceneTouches, 0);
}

TEST_F(SideMenuTest, ShareRowWithinItsBandClosesThenShares) {
    SideMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    const engine::Vec2 share = rowPoint(menu, SideMenu::ROW_SHARE);
    // 39 up from the label's centre is still within the band, whereas the 44 used in the slide-off
    // test is outside it. A finger that wanders a little still chooses the row.
    app.drag({share, share + engine::Vec2(0, 39)});
    EXPECT_FALSE(menu->showing());
    EXPECT_TRUE(port.calls().empty()) << "the action waits for the menu to close";
    app.advance(0.3f);
    EXPECT_EQ(port.methods(), std::vector<std::string>{"shareEmail"});
}

// A row and the exact platform calls, in order, that a tap on it must cause. An empty list means
// that the row only closes the menu.
struct RowCase {
    int row;
    std::vector<testing_support::RecordingPort::Call> calls;
};

// Adds the parameter interface to the existing fixture, so these cases share open() and tapRow()
// with the plain TEST_F tests.
class SideMenuRowTest : public SideMenuTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(SideMenuRowTest, ClosesThenCallsThePlatform) {
    SideMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    tapRow(menu, GetParam().row);
    EXPECT_EQ(soundCount("SideBar_Close.mp3"), 1u);
    // At 0.15 s the menu is still closing and nothing may have been called; by 0.25 s the action
    // must have run. Lengthening the closing animation past that breaks this test.
    app.advance(0.15f);
    EXPECT_TRUE(port.calls().empty());
    app.advance(0.1f);
    EXPECT_EQ(port.calls(), GetParam().calls);
    EXPECT_EQ(events, std::vector<std::string>{EVENT_SIDE_MENU_CLOSED});
    // No child left and an opacity of 0 show that the menu has removed itself and given the scene
    // back undimmed.
    EXPECT_EQ(dimLayer->getChildrenCount(), 0u);
    EXPECT_EQ(dimLayer->getOpacity(), 0);
}

using Call = testing_support::RecordingPort::Call;
// Only rows that close and use nothing but the platform port belong here. Home and the data
// settings post a second event, and the two toggles leave the menu open, so they have tests of
// their own. For the rate row the order counts: the tracking call comes before onRateApp, since
// whole lists are compared. The generated names must stay unique, so a row can appear only once.
INSTANTIATE_TEST_SUITE_P(
    Rows, SideMenuRowTest,
    ::testing::Values(RowCase{SideMenu::ROW_INVITE, {Call{"inviteFBFriends", {}}}},
                      RowCase{SideMenu::ROW_FACEBOOK_SHARE, {Call{"shareFB", {}}}},
                      RowCase{SideMenu::ROW_FACEBOOK_LOGIN, {Call{"connectFB", {}}}},
                      RowCase{SideMenu::ROW_MORE_APPS, {Call{"moreApps", {}}}},
                      RowCase{SideMenu::ROW_RATE,
                              {Call{"trackEventDDNA", {"rateTheApp", ""}}, Call{"onRateApp", {}}}},
                      RowCase{SideMenu::ROW_SHARE, {Call{"shareEmail", {}}}},
                      RowCase{SideMenu::ROW_ACHIEVEMENTS, {Call{"showAchievements", {}}}},
                      RowCase{SideMenu::ROW_CLOSE, {}}),
    [](const auto& info) { return "Row" + std::to_string(info.param.row); });

TEST_F(SideMenuTest, InviteRowRemembersTheMenuAsItsSource) {
    SideMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    tapRow(menu, SideMenu::ROW_INVITE);
    app.advance(0.3f);
    // The source is kept in the settings and is not part of the platform call, which the row cases
    // above expect to have no arguments.
    EXPECT_EQ(settings().getStringForKey("inviteTriggeredBy"), "MENU");
}

TEST_F(SideMenuTest, HomeIsPostedAfterTheMenuClosedAndHasGone) {
    SideMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    tapRow(menu, SideMenu::ROW_HOME);
    app.advance(0.15f);
    // Even the closing event waits for the end of the animation, so nothing has been posted at
    // 0.15 s.
    EXPECT_TRUE(events.empty());
    app.advance(0.1f);
    EXPECT_EQ(events, (std::vector<std::string>{EVENT_SIDE_MENU_CLOSED, EVENT_GO_HOME}));
    // The closing event while the panel is still there, the action once it is gone.
    EXPECT_EQ(overlaysWhenPosted, (std::vector<std::size_t>{1, 0}));
}

TEST_F(SideMenuTest, DataSettingsRowPostsItsEventAfterClosing) {
    // Without this flag the row does not exist, and tapRow() would index past the end of the
    // labels.
    settings().setBoolForKey("consent_dialog_shown", true);
    SideMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    tapRow(menu, SideMenu::ROW_DATA_SETTINGS);
    app.advance(0.3f);
    EXPECT_EQ(events, (std::vector<std::string>{EVENT_SIDE_MENU_CLOSED, EVENT_SHOW_DATA_SETTINGS}));
}

TEST_F(SideMenuTest, BackKeyClosesWithoutAnAction) {
    SideMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    app.backKey();
    EXPECT_FALSE(menu->showing());
    app.backKey(); // while it closes: hide() refuses
    app.advance(0.3f);
    EXPECT_EQ(events, std::vector<std::string>{EVENT_SIDE_MENU_CLOSED});
    EXPECT_TRUE(port.calls().empty());
    // Neither key press got through to the scene, not even the one made while the menu was already
    // closing. Only once the menu has gone does the third press reach it.
    EXPECT_EQ(sceneBackActions, 0);
    EXPECT_EQ(soundCount("SideBar_Close.mp3"), 1u);
    app.backKey();
    EXPECT_EQ(sceneBackActions, 1);
}

TEST_F(SideMenuTest, SoundToggledTwiceEndsAsItWasAndClicksOnlyWhenTurnedOn) {
    SideMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(vgame().isSoundEnabled());
    tapRow(menu, SideMenu::ROW_SOUND);
    EXPECT_FALSE(vgame().isSoundEnabled());
    // The default passed here is the opposite of the expected value, so a key that was never
    // stored would fail the check.
    EXPECT_FALSE(settings().getBoolForKey("sound", true));
    EXPECT_EQ(menu->getRowLabels()[SideMenu::ROW_SOUND]->getString(), "Sound Disabled");
    EXPECT_EQ(menu->getRowIcons()[SideMenu::ROW_SOUND]->getResourceName(), "menu-sound-disable.png");
    // Switching off is silent and switching on clicks, which gives one click after two taps. Both
    // taps are tracked all the same.
    EXPECT_EQ(soundCount("Click.mp3"), 0u);
    tapRow(menu, SideMenu::ROW_SOUND);
    EXPECT_TRUE(vgame().isSoundEnabled());
    EXPECT_EQ(menu->getRowLabels()[SideMenu::ROW_SOUND]->getString(), "Sound Enabled");
    EXPECT_EQ(menu->getRowIcons()[SideMenu::ROW_SOUND]->getResourceName(), "menu-sound-enable.png");
    EXPECT_EQ(soundCount("Click.mp3"), 1u);
    EXPECT_EQ(callCount("trackEventDDNA", {"soundToggle", ""}), 2u);
    EXPECT_TRUE(menu->showing());
    // Time for a late close to show itself: an in-place toggle must not post the closing event
    // afterwards.
    app.advance(0.5f);
    EXPECT_TRUE(events.empty());
}

TEST_F(SideMenuTest, VideoAdsToggleIsStoredAndFlushedAtOnce) {
    SideMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    // Opening the menu or preparing the fixture may already have flushed, so only the difference
    // is compared.
    const int flushes = settings().flushCount();
    tapRow(menu, SideMenu::ROW_VIDEO_ADS);
    EXPECT_FALSE(settings().getBoolForKey("video_ad", true));
    EXPECT_EQ(settings().flushCount(), flushes + 1);
    EXPECT_FALSE(settings().isDirty());
    EXPECT_EQ(menu->getRowLabels()[SideMenu::ROW_VIDEO_ADS]->getString(), "Video Ads Disabled");
    EXPECT_EQ(menu->getRowIcons()[SideMenu::ROW_VIDEO_ADS]->getResourceName(), "menu_video_d.png");
    tapRow(menu, SideMenu::ROW_VIDEO_ADS);
    EXPECT_TRUE(settings().getBoolForKey("video_ad", false));
    EXPECT_EQ(menu->getRowLabels()[SideMenu::ROW_VIDEO_ADS]->getString(), "Video Ads Enabled");
    // The sound stays on throughout, so each of the two taps clicks. Unlike the sound row, this
    // one makes no platform call.
    EXPECT_EQ(soundCount("Click.mp3"), 2u);
    EXPECT_TRUE(menu->showing());
    EXPECT_TRUE(port.calls().empty());
}

TEST_F(SideMenuTest, ContainsTouchIsTheRowBand) {
    SideMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    const engine::Node* row = menu->getRowLabels()[SideMenu::ROW_SHARE].get();
    const float y = row->getPositionY();
    // Offsets against a band 80 high. Sideways the whole panel counts, with 0 and 450 still
    // inside, wherever the label itself stands. Upwards and downwards the limit of 40 is already
    // outside, so 39.9 hits and 40 misses.
    const struct {
        float x, dy;
        bool inside;
    } cases[] = {{0, 0, true},       {450, 0, true},      {-0.5f, 0, false}, {450.5f, 0, false},
                 {200, 39.9f, true}, {200, -39.9f, true}, {200, 40, false},  {200, -40, false}};
    for (const auto& c : cases)
        EXPECT_EQ(menu->containsTouch(row, engine::Vec2(c.x, y + c.dy), 80), c.inside) << c.x << " " << c.dy;
}

// The rows' touch bands meet: a press anywhere from one row's label to the next picks one of the two,
// with no dead strip between them; the close row's band reaches down to the first row's.
TEST_F(SideMenuTest, ThereIsNoGapBetweenTheRowsBands) {
    SideMenu* menu = open();
    ASSERT_NE(menu, nullptr);
    const auto& labels = menu->getRowLabels();
    for (std::size_t row = 0; row + 1 < labels.size(); ++row) {
        const float gap = labels[row]->getPositionY() - labels[row + 1]->getPositionY();
        ASSERT_GT(gap, 0.0f) << row;
        for (const float part : {0.1f, 0.48f, 0.52f, 0.9f}) {
            // The press is gap * part below this label and the rest of the gap above the next one.
            // Where both bands cover the point, the lower row is expected to win. For a gap of 86
            // and a half band of 43, part 0.48 leaves 44.72 and stays with this row, while 0.52
            // leaves 41.28 and goes to the next.
            const bool inNextBand = gap * (1 - part) < SideMenu::ROW_TOUCH_HEIGHT / 2;
            const std::size_t expected = inNextBand ? row + 1 : row;
            const engine::Vec2 point = rowPoint(menu, static_cast<int>(row), -gap * part);
            app.touchDown(point.x, point.y);
            app.step();
            EXPECT_TRUE(menu->getHighlight()->isVisible()) << row << " at " << part;
            EXPECT_FLOAT_EQ(menu->getHighlight()->getPositionY(),
                            menu->getRowIcons()[expected]->getPositionY())
                << row << " at " << part;
            // Released off the panel's rows, to the right of nothing: slide away without choosing.
            app.touchMove(point.x, point.y + 4000);
            // The x is still within the panel, so this release neither picks a row nor counts as
            // left of the panel. The menu stays open for the next press of the loop.
            app.touchUp(point.x, point.y + 4000);
            app.step();
        }
    }
}

TEST_F(SideMenuTest, TouchesNeverReachTheSceneWhileItIsUp) {
    // The menu itself is not needed afterwards: the touches that got through are counted by the
    // fixture's scene.
    ASSERT_NE(open(), nullptr);
    app.tap(100, 100);
    app.tap(700, 100);
    EXPECT_EQ(sceneTouches, 0);
}

} // namespace
} // namespace overlay_test
