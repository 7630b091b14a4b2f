// The dialog framework on a tiny host scene: pop-in per screen profile, dimming, touch swallowing and
// hit order, clicks only on press-and-release over one button, the close protocol, overlay
// replacement and the host's back-key routing.
#include "tests/game/dialogs/OverlayFixture.h"

#include "game/core/CustomEvents.h"
#include "game/dialogs/ExitPuzzleDialog.h"
#include "game/dialogs/ExtraTimeDialog.h"
#include "game/dialogs/StageCompletedDialog.h"
#include "game/ui/SideMenu.h"
#include "game/ui/VMessagePopup.h"
#include "tests/support/CaseNames.h"

#include <algorithm>

namespace overlay_test {
namespace {

using game::VDialog;

// A dialog with two overlapping buttons (tags 5 then 6) that records what reaches it.
class ProbeDialog : public VDialog {
public:
    ProbeDialog() = default;
    // The buttons are laid in `initDialog`, so a dialog obtained here can be tapped once it has
    // been shown and has grown to its resting scale.
    static ProbeDialog* create(engine::ColorLayer* dim) { return createWith<ProbeDialog>(dim); }
    virtual bool initDialog(engine::ColorLayer* dim) {
        // Stops before adding buttons when the base set-up fails, so a half-built dialog is not
        // filled.
        if (!initWithDimLayer(dim)) return false;
        // Order matters here: 5 goes in before 6, and the hit-order test expects the earlier one
        // to win where they overlap.
        addFrameButton("button-white.png", 395, 500, 5);
        // The offset of 40 right and 20 up leaves a strip of button 6 uncovered, so one test can
        // hit both the shared area and the part belonging to 6 alone.
        addFrameButton("button-white.png", 395 + 40, 500 + 20, 6);
        addFrameButton("dialog-close.png", 687.3f, 910, 7);
        return true;
    }
    // Recording without hiding keeps the dialog up, so a test can tap several times and compare
    // the whole sequence of tags.
    void onClick(engine::Node* node) override { clicks.push_back(node->getTag()); }
    void onNewCustomEvent(std::string name) override { heard.push_back(name); }
    // A counter rather than a flag, so that a second end-of-hide call would show up.
    void onDialogDidHide() override { ++didHide; }
    // Counts the request and leaves the dialog open; the back-key test relies on this to tell a
    // dismiss from a close.
    void dismiss() override { ++dismissed; }

    std::vector<int> clicks;
    std::vector<std::string> heard;
    int didHide = 0;
    int dismissed = 0;
};

class VDialogTest : public OverlayFixture {
protected:
    // Returns a dialog that is already at rest: 0.3 s is past the 0.25 s pop-in, so button
    // positions no longer move between taps. The checks are EXPECT because ASSERT needs a void
    // function; callers must therefore test the result for null themselves.
    ProbeDialog* openProbe() {
        ProbeDialog* dialog = ProbeDialog::create(dimLayer.get());
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        EXPECT_TRUE(dialog->show());
        app.advance(0.3f);
        return dialog;
    }
};

struct ProfileCase {
    // Passed to the fixture's constructor, so the profile is in place before a dialog is created.
    int screenType;
    // Expected final panel scale; the overshoot and undershoot are checked as 1.1 and 0.9 times
    // this value.
    float rest;
};

class VDialogProfileTest : public OverlayFixture, public ::testing::WithParamInterface<ProfileCase> {
protected:
    // `GetParam()` is static and googletest sets the parameter before it builds the fixture, so it
    // can already be read while the first base class is being constructed.
    VDialogProfileTest() : OverlayFixture(GetParam().screenType) {}
};

// Samples the pop-in at its three turning points. With a rest scale of 0.95 the panel goes from 0
// to 1.045 at 0.1 s, down to 0.855 at 0.18 s, and settles on 0.95 at 0.25 s.
TEST_P(VDialogProfileTest, PopsInThroughOvershootAndUndershootToTheProfileScale) {
    const float rest = GetParam().rest;
    auto* dialog = game::ExitPuzzleDialog::createDialog(dimLayer.get(), "animals");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FLOAT_EQ(dialog->getBaseScale(), rest);
    // Scale 0 before `show()` keeps a created but unshown dialog from flashing up at full size.
    EXPECT_EQ(dialog->getPanel()->getScale(), 0.0f);
    ASSERT_TRUE(dialog->show());

    // Never beyond the overshoot, frame by frame.
    float peak = 0;
    // Stepping single frames catches a spike that a check at the 0.1 s mark alone would miss.
    for (int frame = 0; frame < 5; ++frame) {
        app.step();
        peak = std::max(peak, dialog->getPanel()->getScale());
    }
    EXPECT_LE(peak, 1.1f * rest + 1e-4f);
    // Subtracts the five frames already run, so the clock stands at 0.1 s whatever the frame
    // length is.
    app.advance(0.1f - 5 * testing_support::FRAME); // 0.1 s: the overshoot
    EXPECT_NEAR(dialog->getPanel()->getScale(), 1.1f * rest, 1e-3f);
    app.advance(0.08f); // 0.18 s: the undershoot
    EXPECT_NEAR(dialog->getPanel()->getScale(), 0.9f * rest, 1e-3f);
    app.advance(0.07f); // 0.25 s: at rest
    // An exact match, unlike the tolerances above: the animation has to finish on the resting
    // scale itself and not merely near it. Both axes are read, since a panel could otherwise end
    // up stretched.
    EXPECT_FLOAT_EQ(dialog->getPanel()->getScale(), rest);
    EXPECT_FLOAT_EQ(dialog->getPanel()->getScaleY(), rest);
    // Another half second shows that the sequence neither repeats nor drifts.
    app.advance(0.5f);
    EXPECT_FLOAT_EQ(dialog->getPanel()->getScale(), rest);
}

INSTANTIATE_TEST_SUITE_P(Profiles, VDialogProfileTest,
                         ::testing::Values(ProfileCase{0, 1.0f}, ProfileCase{1, 1.0f}, ProfileCase{2, 0.95f},
                                           ProfileCase{3, 0.85f}, ProfileCase{4, 0.78f}),
                         [](const auto& info) {
                             // Test name suffixes must be unique and made of letters, digits and
                             // underscores, so the integer type is used and not the scale, whose
                             // decimal point would be rejected.
                             return "ScreenType" + std::to_string(info.param.screenType);
                         });

TEST_F(VDialogTest, ProfileFourRestsAtPointSevenEightAfterOvershootingToPointEightFiveEight) {
    // Sets the profile again after the fixture has chosen its own. It has to come before
    // `createDialog`, because the base scale is already fixed when creation returns.
    game::VGame::getInstance()->init(1, 4, 1.0f, false);
    auto* dialog = game::ExitPuzzleDialog::createDialog(dimLayer.get(), "animals");
    ASSERT_NE(dialog, nullptr);
    dialog->show();
    app.advance(0.1f);
    // 1.1 x 0.78 = 0.858, the peak of the pop-in at 0.1 s.
    EXPECT_NEAR(dialog->getPanel()->getScale(), 0.858f, 0.002f);
    app.advance(0.2f);
    EXPECT_FLOAT_EQ(dialog->getPanel()->getScale(), 0.78f);
}

TEST_F(VDialogTest, BuildsOnTheDimLayerCentredWithTheFixedPanel) {
    // Starts from a non-zero opacity, so the 0 expected below must come from creating the dialog
    // and not from the layer's initial state.
    dimLayer->setOpacity(90);
    auto* dialog = game::ExitPuzzleDialog::createDialog(dimLayer.get(), "animals");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), dimLayer.get());
    EXPECT_EQ(dimLayer->getOpacity(), 0);
    const engine::Size visible = app.engine().getVisibleSize();
    EXPECT_EQ(dialog->getContentSize().width, visible.width);
    EXPECT_EQ(dialog->getContentSize().height, visible.height);
    EXPECT_FLOAT_EQ(dialog->getPosition().x, visible.width / 2);
    EXPECT_FLOAT_EQ(dialog->getPosition().y, visible.height / 2);
    EXPECT_EQ(dialog->getPanel()->getPreferredSize().width, 790);
    EXPECT_EQ(dialog->getPanel()->getPreferredSize().height, 1000);
    EXPECT_EQ(dialog->getPanel()->getResourceName(), "dialog.png");
    // Creation only attaches the dialog; it does not count as showing until `show()` is called.
    EXPECT_FALSE(dialog->showing());
}

// Checks the fade halfway and at its end in both directions. The bounds at 0.1 s are loose on
// purpose: they prove a gradual fade without fixing its curve.
TEST_F(VDialogTest, DimLayerReachesFullDimAfterShowAndClearsAfterHide) {
    auto* dialog = game::ExitPuzzleDialog::createDialog(dimLayer.get(), "animals");
    ASSERT_NE(dialog, nullptr);
    dialog->show();
    app.advance(0.1f);
    EXPECT_GT(dimLayer->getOpacity(), 0);
    EXPECT_LT(dimLayer->getOpacity(), 210);
    app.advance(0.15f);
    EXPECT_EQ(dimLayer->getOpacity(), 210);

    EXPECT_TRUE(dialog->hide());
    app.advance(0.1f);
    EXPECT_GT(dimLayer->getOpacity(), 0);
    EXPECT_LT(dimLayer->getOpacity(), 210);
    app.advance(0.1f);
    // By 0.2 s after `hide()` the layer is clear and the dialog has been detached, so `dialog`
    // must not be used from here on.
    EXPECT_EQ(dimLayer->getOpacity(), 0);
    EXPECT_EQ(dimLayer->getChildrenCount(), 0u);
}

TEST_F(VDialogTest, HideRightAfterShowLeavesTheSceneUndimmed) {
    auto* dialog = game::ExitPuzzleDialog::createDialog(dimLayer.get(), "animals");
    ASSERT_NE(dialog, nullptr);
    dialog->show();
    // One frame leaves the fade-in still running when `hide()` starts the opposite one. If the
    // first were not stopped or overruled, the layer could finish at 210 with no dialog on it.
    app.step();
    dialog->hide();
    app.advance(0.5f);
    EXPECT_EQ(dimLayer->getOpacity(), 0);
    EXPECT_EQ(dimLayer->getChildrenCount(), 0u);
}

TEST_F(VDialogTest, ShowAndHideActOncePerShow) {
    ProbeDialog* dialog = openProbe();
    ASSERT_NE(dialog, nullptr);
    // Hiding detaches the dialog from its parent, which may hold the last reference. The extra one
    // keeps the counters readable after the close.
    engine::RefPtr<ProbeDialog> keep(dialog);
    EXPECT_FALSE(dialog->show());
    EXPECT_EQ(soundCount("Popup_Appear.mp3"), 1u);
    EXPECT_TRUE(dialog->hide());
    // A second call during the shrink is refused, so the sound and `onDialogDidHide` below are
    // each counted once.
    EXPECT_FALSE(dialog->hide());
    app.advance(0.3f);
    EXPECT_EQ(soundCount("Popup_Disappear.mp3"), 1u);
    EXPECT_EQ(dialog->didHide, 1);
    EXPECT_EQ(dialog->getParent(), nullptr);
}

TEST_F(VDialogTest, TouchesAnywhereAreSwallowedAndOffThePanelClickNothing) {
    ProbeDialog* dialog = openProbe();
    ASSERT_NE(dialog, nullptr);
    app.tap(5, 5);                              // the dimmed scene, off the panel
    tapAt(world(dialog->getPanel(), 100, 100)); // the panel, on no button
    // Checked before the hide, while the dialog is up: neither tap may have got through to the
    // scene.
    EXPECT_EQ(sceneTouches, 0);
    EXPECT_TRUE(dialog->clicks.empty());
    dialog->hide();
    app.advance(0.3f);
    // The same point as the first tap, so the dialog's absence is the only difference. One tap
    // adds 2 because two listeners count it.
    app.tap(5, 5);
    EXPECT_EQ(sceneTouches, 2) << "once the dialog has gone both scene listeners get the touch again";
}

TEST_F(VDialogTest, OverlappingButtonsGoToTheOneAddedFirst) {
    ProbeDialog* dialog = openProbe();
    ASSERT_NE(dialog, nullptr);
    const engine::Node* first = button(dialog, 5);
    const engine::Node* second = button(dialog, 6);
    ASSERT_TRUE(first && second);
    // Button 6 is shifted by 40, so frames no wider than that would not overlap and the test would
    // prove nothing.
    ASSERT_GT(first->getContentSize().width, 40) << "the frame must be loaded for this test";
    ASSERT_TRUE(first->getBoundingBox().intersectsRect(second->getBoundingBox()));
    // A point inside both boxes.
    const engine::Vec2 overlap(first->getBoundingBox().getMaxX() - 5, first->getBoundingBox().getMaxY() - 5);
    ASSERT_TRUE(second->getBoundingBox().containsPoint(overlap));
    // Bounding boxes are in panel coordinates while taps are in world coordinates, hence the
    // conversion.
    tapAt(world(dialog->getPanel(), overlap.x, overlap.y));
    EXPECT_EQ(dialog->clicks, std::vector<int>{5});
    // Only the second one's part.
    const engine::Vec2 secondOnly(second->getBoundingBox().getMaxX() - 3,
                                  second->getBoundingBox().getMaxY() - 3);
    // For equal frames this point lies 37 right of and 17 above the top right corner of button 5,
    // that is the offset of 40 and 20 less the 3 point inset.
    ASSERT_FALSE(first->getBoundingBox().containsPoint(secondOnly));
    tapAt(world(dialog->getPanel(), secondOnly.x, secondOnly.y));
    // The list still holds the 5 from the first tap, so this checks the order as well.
    EXPECT_EQ(dialog->clicks, (std::vector<int>{5, 6}));
}

TEST_F(VDialogTest, PressAndReleaseMustBeOnTheSameButton) {
    ProbeDialog* dialog = openProbe();
    ASSERT_NE(dialog, nullptr);
    const engine::Vec2 onClose = testing_support::HeadlessApp::worldCenter(button(dialog, 7));
    const engine::Vec2 onFirst = world(dialog->getPanel(), 300, 500);
    ASSERT_TRUE(button(dialog, 5)->getBoundingBox().containsPoint(engine::Vec2(300, 500)));
    const engine::Vec2 off(5, 5);

    // Covers leaving a button, arriving on one from outside, and sliding between two buttons in
    // both directions. A click decided by the press alone or by the release alone would fail at
    // least one of the pairs.
    const struct {
        engine::Vec2 down, up;
    } presses[] = {{onClose, off}, {off, onClose}, {onFirst, onClose}, {onClose, onFirst}};
    for (const auto& press : presses) {
        app.touchDown(press.down.x, press.down.y);
        app.step();
        app.touchUp(press.up.x, press.up.y);
        app.step();
    }
    EXPECT_TRUE(dialog->clicks.empty());
    // The control case: a proper tap at the same point does click, so the empty list above is not
    // the result of missing the button.
    tapAt(onClose);
    EXPECT_EQ(dialog->clicks, std::vector<int>{7});
    EXPECT_EQ(sceneTouches, 0);
}

TEST_F(VDialogTest, CustomEventsReachTheDialogBeforeTheSceneOnlyWhileItIsUp) {
    ProbeDialog* dialog = openProbe();
    ASSERT_NE(dialog, nullptr);
    // Needed because `heard` is read after the dialog has left the scene.
    engine::RefPtr<ProbeDialog> keep(dialog);
    vgame().sendCustomEvent("EVENT_SOMETHING");
    EXPECT_EQ(dialog->heard, std::vector<std::string>{"EVENT_SOMETHING"});
    EXPECT_EQ(events, std::vector<std::string>{"EVENT_SOMETHING"});
    dialog->hide();
    app.advance(0.3f);
    vgame().sendCustomEvent("EVENT_LATER");
    // Still 1: a dialog that has closed hears nothing more, even though `keep` has it alive.
    EXPECT_EQ(dialog->heard.size(), 1u);
}

TEST_F(VDialogTest, ANewDialogRemovesTheClosingOneWithoutItsResult) {
    auto* exit = game::ExitPuzzleDialog::createDialog(dimLayer.get(), "animals");
    ASSERT_NE(exit, nullptr);
    engine::RefPtr<game::ExitPuzzleDialog> keep(exit);
    exit->show();
    app.advance(0.3f);
    tapButton(exit, game::ExitPuzzleDialog::TAG_EXIT); // closing, "EVENT_EXIT_GAME" due at its end
    auto* next = game::ExtraTimeDialog::createDialog(dimLayer.get(), "animals");
    ASSERT_NE(next, nullptr);
    next->show();
    // Long enough for the old dialog's shrink to have ended, so its exit event would have arrived
    // by now had it survived.
    app.advance(0.5f);
    EXPECT_EQ(exit->getParent(), nullptr);
    EXPECT_EQ(dimLayer->getChildrenCount(), 1u);
    EXPECT_EQ(topOverlay(), next);
    EXPECT_TRUE(events.empty());
    // The old dialog's fade to 0 was under way when it was replaced; it must not clear the dimming
    // that the new one needs.
    EXPECT_EQ(dimLayer->getOpacity(), 210);
}

TEST_F(VDialogTest, ANewDialogRemovesTheSideMenuAndThePopupAtOnce) {
    auto* menu = game::SideMenu::createSideMenu(dimLayer.get());
    ASSERT_NE(menu, nullptr);
    menu->show();
    app.advance(0.3f);
    menu->handleClick(game::SideMenu::ROW_HOME); // closing; the home action would follow
    auto* first = game::ExitPuzzleDialog::createDialog(dimLayer.get(), "animals");
    ASSERT_NE(first, nullptr);
    // Checked without advancing time: the menu is removed during creation of the dialog, not when
    // its slide-out ends.
    EXPECT_EQ(dimLayer->getChildrenCount(), 1u);

    // Stored before the popup is made, so there is a web link that would open if the click were
    // still acted on.
    settings().setStringForKey("cmButtonLink", "https://example.com/");
    auto* popup = game::VMessagePopup::createPopup(dimLayer.get());
    ASSERT_NE(popup, nullptr);
    popup->show();
    app.advance(0.35f);
    popup->handleClick(popup->getMessageButton()); // closing; the link would follow
    auto* last = game::ExitPuzzleDialog::createDialog(dimLayer.get(), "animals");
    ASSERT_NE(last, nullptr);
    // Outlasts the closing animations, giving a dropped action every chance to show itself.
    app.advance(0.5f);
    EXPECT_EQ(dimLayer->getChildrenCount(), 1u);
    EXPECT_EQ(topOverlay(), last);
    // The swept menu still says it has closed (its scene brings the menu button back), but its chosen
    // action is dropped.
    EXPECT_EQ(events, std::vector<std::string>{game::events::EVENT_SIDE_MENU_CLOSED}) << "no EVENT_GO_HOME";
    EXPECT_TRUE(app.openedLinks().empty());
    EXPECT_TRUE(port.callsOf("trackCMButtonClick").empty());
}

TEST_F(VDialogTest, BackKeyWithoutOverlayIsTheScenesAndWithADialogOnlyItsDismiss) {
    app.backKey();
    EXPECT_EQ(sceneBackActions, 1);
    ProbeDialog* dialog = openProbe();
    ASSERT_NE(dialog, nullptr);
    app.backKey();
    // The key asks the dialog to dismiss itself and neither clicks a button nor reaches the scene.
    // The probe ignores the request, which is why it is still showing.
    EXPECT_EQ(dialog->dismissed, 1);
    EXPECT_EQ(sceneBackActions, 1);
    EXPECT_TRUE(dialog->clicks.empty());
    EXPECT_TRUE(dialog->showing());
}

TEST_F(VDialogTest, BackKeyRoutingGoesToTheTopOverlayByKind) {
    // False means the scene should handle the key itself: there is no layer, or nothing on it.
    EXPECT_FALSE(game::routeBackKeyToOverlay(nullptr));
    EXPECT_FALSE(game::routeBackKeyToOverlay(dimLayer.get()));

    auto* menu = game::SideMenu::createSideMenu(dimLayer.get());
    ASSERT_NE(menu, nullptr);
    menu->show();
    // Routed straight after `show()`, so the key works while the menu is still sliding in.
    EXPECT_TRUE(game::routeBackKeyToOverlay(dimLayer.get()));
    EXPECT_FALSE(menu->showing());

    // Creating the popup sweeps away the closing menu, which makes the popup the top overlay for
    // the next key.
    auto* popup = game::VMessagePopup::createPopup(dimLayer.get());
    ASSERT_NE(popup, nullptr);
    popup->show();
    EXPECT_TRUE(game::routeBackKeyToOverlay(dimLayer.get()));
    EXPECT_FALSE(popup->showing());

    // Something that is no overlay is ignored, but the key is still not the scene's.
    dimLayer->removeAllChildren();
    dimLayer->addChild(engine::Node::create());
    EXPECT_TRUE(game::routeBackKeyToOverlay(dimLayer.get()));
    EXPECT_EQ(dimLayer->getChildrenCount(), 1u);
}

// The clicked tag stays open to change until the shrink ends, and the event is chosen from its
// final value: NEXT followed by BACK sends `EVENT_SHOW_STAGES` alone.
TEST_F(VDialogTest, ALastChoiceDuringTheShrinkIsTheOneActedOn) {
    auto* dialog = game::StageCompletedDialog::createDialog(dimLayer.get(), "animals", 3);
    ASSERT_NE(dialog, nullptr);
    dialog->show();
    app.advance(0.3f);
    tapButton(dialog, game::StageCompletedDialog::TAG_NEXT);
    EXPECT_FALSE(dialog->showing());
    // The back button (tag 2 after the close button, also tag 2) while the panel shrinks.
    const engine::Node* back = dialog->getButtons().back().get();
    ASSERT_EQ(back->getTag(), game::StageCompletedDialog::TAG_BACK);
    tapNode(back);
    EXPECT_EQ(dialog->getClickedTag(), game::StageCompletedDialog::TAG_BACK);
    app.advance(0.3f);
    EXPECT_EQ(events, std::vector<std::string>{game::events::EVENT_SHOW_STAGES});
}

} // namespace
} // namespace overlay_test
