// Overlays that meet on the play scene's dim layer: a swept side menu gives its menu button back, an
// interruption (the message popup) waits for the dialog that is up, and a side menu whose delay ends
// after a dialog arrived is not opened. None of them leaves the puzzle untimed or without an exit.
#include "tests/game/play/PlayFixture.h"

#include "game/core/CustomEvents.h"
#include "game/dialogs/ExtraTimeDialog.h"
#include "game/dialogs/TimesUpDialog.h"
#include "game/platform/PC.h"
#include "game/ui/SideMenu.h"
#include "game/ui/VMessagePopup.h"

namespace {

using game::GameScene;
using play_test::PlayFixture;

// Drives a real play scene through scripted taps, back keys, custom events and game time, then
// checks which node is last on the dim layer. Each test writes its level, and any time setting,
// before opening the scene, then runs the entry to its end, because the timed steps count from the
// moment of entry. The helpers read the running scene afresh on each call, while the recording
// port supplies the tracking calls that show whether a popup was displayed or an exit reported.
class OverlayInterruptions : public PlayFixture {
protected:
    // The three strokes of the menu icon on the play scene.
    std::vector<engine::Sprite*> menuBars() const {
        // Looks at direct children only; rfind with position 0 can match only at the start, so it
        // acts as a prefix test. The pointers are borrowed from the scene and must not outlive it.
        std::vector<engine::Sprite*> bars;
        for (const auto& child : current()->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
            if (sprite && sprite->getResourceName().rfind("close-menu-tile-", 0) == 0) bars.push_back(sprite);
        }
        return bars;
    }
    void expectMenuBarsHome() const {
        const auto bars = menuBars();
        // A failed ASSERT here returns from this helper only; the calling test carries on.
        ASSERT_EQ(bars.size(), 3u);
        for (engine::Sprite* bar : bars) {
            EXPECT_TRUE(bar->isVisible());
            EXPECT_NEAR(bar->getPositionX(), 690, 0.01);
        }
    }
    void tapMenu() { app.tapNode(app.find(GameScene::MENU_BUTTON_NAME)); }
    // The reward is named first, since the success event is sent with nothing but its own name.
    void grantTimeAfterTimeOut() {
        game::PCWatchRewardVideo("MORE_TIME_AFTER");
        vgame().sendCustomEvent(game::events::EVENT_REWARD_VIDEO_SUCCESS);
    }
    // An empty dim layer gives a null overlay, and casting null yields null, so the answer is then
    // false. A play scene must be running, as topOverlay reads its dim layer.
    template <class T> bool topIs() const { return dynamic_cast<T*>(topOverlay()) != nullptr; }
};

TEST_F(OverlayInterruptions, ATimeOutOverTheSideMenuGivesTheMenuButtonBack) {
    settings().setStringForKey("progressionTimeChange", "3");
    writeLevel(1, {"CAT"});
    GameScene* scene = open(1);
    finishEntry();
    tapMenu();
    app.advance(0.5f);
    ASSERT_TRUE(topIs<game::SideMenu>());
    // The target is measured from entry, not from the tap, so the time already spent on the menu
    // counts towards the 5 seconds.
    advanceToSinceEntry(5.0);
    ASSERT_TRUE(topIs<game::TimesUpDialog>());
    app.advance(0.5f);
    expectMenuBarsHome();

    grantTimeAfterTimeOut();
    app.advance(0.5f);
    EXPECT_TRUE(scene->isTimerRunning());
    tapMenu();
    app.advance(0.5f);
    EXPECT_TRUE(topIs<game::SideMenu>()) << "the menu button works again";
}

TEST_F(OverlayInterruptions, AMessageWaitsForTheExtraTimeOfferAndTheCountdownStarts) {
    writeLevel(5, {"CAT"});
    GameScene* scene = open(5);
    finishEntry();
    ASSERT_TRUE(topIs<game::ExtraTimeDialog>());
    vgame().sendCustomEvent(game::events::EVENT_SHOW_MESSAGE_POPUP);
    app.advance(0.5f);
    EXPECT_TRUE(topIs<game::ExtraTimeDialog>()) << "the offer stays up";
    // No call yet: the message is tracked when it appears, not when it is requested.
    EXPECT_TRUE(port.callsOf("trackCMShown").empty());

    app.backKey(); // the offer is declined
    app.advance(0.25f);
    EXPECT_TRUE(scene->isTimerRunning());
    EXPECT_TRUE(topIs<game::VMessagePopup>()) << "the message follows the offer";
    EXPECT_EQ(port.callsOf("trackCMShown").size(), 1u);
    app.advance(2.0f);
    // By now 2.25 seconds have been advanced since the back key, so this also shows the countdown
    // running beneath the message.
    EXPECT_EQ(countdownText(), "3:28");
}

TEST_F(OverlayInterruptions, AMessageWaitsForTheTimesUpDialogWhichStillLeavesThePuzzle) {
    settings().setStringForKey("progressionTimeChange", "1");
    writeLevel(1, {"CAT"});
    open(1);
    finishEntry();
    advanceToSinceEntry(3.1);
    ASSERT_TRUE(topIs<game::TimesUpDialog>());
    vgame().sendCustomEvent(game::events::EVENT_SHOW_MESSAGE_POPUP);
    app.advance(0.5f);
    EXPECT_TRUE(topIs<game::TimesUpDialog>());

    // CAT is the level's only word, so a drag that reached the board would finish the puzzle.
    trace("CAT"); // swallowed by the dialog: no success after the failure
    EXPECT_EQ(countCalls("trackEventDDNA", "puzzleCompleted"), 0u);
    app.backKey();
    app.advance(0.5f);
    // Once the play layer is gone, topOverlay and countdownText would dereference null; only the
    // recorded calls can be checked from here.
    EXPECT_EQ(current(), nullptr) << "the time-out still leaves the puzzle";
    EXPECT_EQ(countCalls("trackEventDDNA", "puzzleFailed"), 1u);
    EXPECT_EQ(countCalls("engagementWithDecisionPoint", "PuzzleExited"), 1u);
}

TEST_F(OverlayInterruptions, AMenuTapJustBeforeTheTimeOutLeavesTheTimesUpDialogUp) {
    settings().setStringForKey("progressionTimeChange", "3");
    writeLevel(1, {"CAT"});
    GameScene* scene = open(1);
    finishEntry();
    advanceToSinceEntry(4.85);
    // Proves that the time-out has not come yet, so the tap at 4.85 lands on an uncovered button
    // and the dialog arrives within the next 0.15 seconds.
    ASSERT_EQ(topOverlay(), nullptr);
    tapMenu();
    advanceToSinceEntry(5.0);
    ASSERT_TRUE(topIs<game::TimesUpDialog>());
    app.advance(0.5f); // the menu's delay has ended
    EXPECT_TRUE(topIs<game::TimesUpDialog>()) << "no side menu over the time-out";
    expectMenuBarsHome();

    grantTimeAfterTimeOut();
    app.advance(1.5f);
    EXPECT_TRUE(scene->isTimerRunning());
    EXPECT_EQ(countdownText(), "0:29");
}

TEST_F(OverlayInterruptions, TwoMessagesBackToBackAreShownOneAfterTheOtherAndCountedOnceEach) {
    writeLevel(1, {"CAT"});
    open(1);
    finishEntry();
    // Both events go out with no time advanced between them, so the second request arrives before
    // the first popup has been dismissed.
    vgame().sendCustomEvent(game::events::EVENT_SHOW_MESSAGE_POPUP);
    vgame().sendCustomEvent(game::events::EVENT_SHOW_MESSAGE_POPUP);
    app.advance(0.5f);
    auto* first = dynamic_cast<game::VMessagePopup*>(topOverlay());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->showing()) << "not replaced by the second";
    EXPECT_EQ(port.callsOf("trackCMShown").size(), 1u);

    app.backKey();
    app.advance(0.5f);
    auto* second = dynamic_cast<game::VMessagePopup*>(topOverlay());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(port.callsOf("trackCMShown").size(), 2u);
    app.backKey();
    app.advance(0.5f);
    EXPECT_EQ(topOverlay(), nullptr);
    // Still two after the last dismissal: closing a popup adds no call, and no third message was
    // queued.
    EXPECT_EQ(port.callsOf("trackCMShown").size(), 2u);
}

} // namespace
