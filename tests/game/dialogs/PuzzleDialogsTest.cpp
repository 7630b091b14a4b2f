// The four puzzle dialogs on a host scene: layout, what each button, the back key and a rewarded video
// post once the dialog has closed, and the progress each reports to the platform.
#include "tests/game/dialogs/OverlayFixture.h"

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/core/CustomEvents.h"
#include "game/dialogs/ExitPuzzleDialog.h"
#include "game/dialogs/ExtraTimeDialog.h"
#include "game/dialogs/StageCompletedDialog.h"
#include "game/dialogs/TimesUpDialog.h"
#include "game/platform/Handlers.h"
#include "tests/support/CaseNames.h"

namespace overlay_test {
namespace {

using namespace game::events;
using Events = std::vector<std::string>;

// Adds to the overlay fixture what the puzzle dialogs share: opening a dialog fully, checking that
// its event waits for the end of the closing, and reading its labels.
class PuzzleDialogsTest : public OverlayFixture {
protected:
    // Keeps the concrete dialog type for the caller and waits until the opening is over. The
    // recorded port calls are not cleared, because the stage dialog reports its progress while it
    // is being created and the tests compare those calls.
    template <class Dialog> Dialog* open(Dialog* dialog) {
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        dialog->show();
        app.advance(0.3f);
        return dialog;
    }
    // The choice is acted on only at the end of the 0.2 s shrink: halfway through, only the events the
    // test posted itself (rewarded videos) have been heard.
    void expectEventsOnlyAfterTheShrink(const Events& expected) {
        app.advance(0.1f);
        EXPECT_EQ(dimLayer->getChildrenCount(), 1u);
        // The success event of a video is posted at once by the handler and not by the dialog, so
        // it is already in the list at the halfway check. Events of the dialog itself must not be
        // there yet.
        Events postedByTest;
        for (const auto& name : expected)
            if (name == EVENT_REWARD_VIDEO_SUCCESS) postedByTest.push_back(name);
        EXPECT_EQ(events, postedByTest);
        app.advance(0.15f);
        EXPECT_EQ(dimLayer->getChildrenCount(), 0u);
        EXPECT_EQ(events, expected);
    }
    // Texts of the panel's labels, in creation order.
    static std::vector<std::string> labelTexts(const game::VDialog* dialog) {
        std::vector<std::string> texts;
        for (const auto& child : dialog->getPanel()->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child.get())) texts.push_back(label->getString());
        return texts;
    }
};

// --- Exit Puzzle? -----------------------------------------------------------------------------------

TEST_F(PuzzleDialogsTest, ExitPuzzleLayout) {
    auto* dialog = open(game::ExitPuzzleDialog::createDialog(dimLayer.get(), "animals"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(labelTexts(dialog),
              (std::vector<std::string>{"Exit Puzzle?", "Current game progress will be lost.", "Keep Playing",
                                        "Exit"}));
    ASSERT_EQ(dialog->getButtons().size(), 3u);
    // The close and keep buttons share tag 1, as both only close the dialog. Exit has tag 0.
    const std::vector<int> tags = {1, 1, 0};
    const std::vector<engine::Vec2> positions = {{687.3f, 910}, {395, 260}, {395, 130}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(dialog->getButtons()[i]->getTag(), tags[i]);
        EXPECT_FLOAT_EQ(dialog->getButtons()[i]->getPositionX(), positions[i].x);
        EXPECT_FLOAT_EQ(dialog->getButtons()[i]->getPositionY(), positions[i].y);
    }
    EXPECT_EQ(dialog->getButtons()[1]->getColor(), engine::Color3B(126, 190, 34));
    EXPECT_EQ(dialog->getButtons()[2]->getColor(), engine::Color3B(236, 48, 48));
    bool watermark = false;
    for (const auto& child : dialog->getPanel()->getChildren())
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child.get()))
            if (sprite->getResourceName() == "data/animals/watermark.png") {
                watermark = true;
                EXPECT_FLOAT_EQ(sprite->getScale(), 0.575f);
                EXPECT_FLOAT_EQ(sprite->getPositionY(), 510);
            }
    EXPECT_TRUE(watermark);
}

struct ExitCase {
    // Also used as the name of the test, so it must be unique and contain only characters that
    // GoogleTest accepts in names.
    const char* how;
    int tag; // -1: the back key
    Events expected;
};

class ExitPuzzleChoiceTest : public PuzzleDialogsTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitPuzzleChoiceTest, PostsExitGameOnlyForExitAndTheBackKey) {
    auto* dialog = open(game::ExitPuzzleDialog::createDialog(dimLayer.get(), "animals"));
    ASSERT_NE(dialog, nullptr);
    if (GetParam().tag < 0) {
        app.backKey();
    } else {
        // The close button comes first among the tag-1 buttons; the keep button is the second.
        const std::string how = GetParam().how;
        // A search by tag returns the first match, which for tag 1 is the close button. The keep
        // button is therefore taken by its index.
        const engine::Node* node =
            how == "keep" ? dialog->getButtons()[1].get() : button(dialog, GetParam().tag);
        tapNode(node);
    }
    // showing() turns false as soon as the closing starts, while the dialog stays on the dim layer
    // until the shrink ends.
    EXPECT_FALSE(dialog->showing());
    EXPECT_TRUE(events.empty());
    expectEventsOnlyAfterTheShrink(GetParam().expected);
    EXPECT_EQ(sceneBackActions, 0);
}

// The back key acts like Exit and not like the close button: close and keep post nothing, while
// exit and back post the exit event.
INSTANTIATE_TEST_SUITE_P(Choices, ExitPuzzleChoiceTest,
                         ::testing::Values(ExitCase{"close", 1, {}}, ExitCase{"keep", 1, {}},
                                           ExitCase{"exit", 0, {EVENT_EXIT_GAME}},
                                           ExitCase{"back", -1, {EVENT_EXIT_GAME}}),
                         [](const auto& info) { return std::string(info.param.how); });

// --- Extra time -------------------------------------------------------------------------------------

TEST_F(PuzzleDialogsTest, ExtraTimeWatchAsksForAVideoAndStaysOpen) {
    auto* dialog = open(game::ExtraTimeDialog::createDialog(dimLayer.get(), "animals"));
    ASSERT_NE(dialog, nullptr);
    tapButton(dialog, game::ExtraTimeDialog::TAG_WATCH);
    // More than the 0.2 s of a shrink, so a dialog that had begun to close would be gone by now.
    app.advance(0.5f);
    EXPECT_TRUE(dialog->showing());
    EXPECT_EQ(callCount("watchRewardVideo", {"MORE_TIME_BEFORE"}), 1u);
    EXPECT_EQ(settings().getStringForKey("reward_placement"), "MORE_TIME_BEFORE");
    EXPECT_EQ(soundCount("Click.mp3"), 1u);
    EXPECT_TRUE(events.empty());

    // Plays the platform's report of a watched video. The handler posts the success event at once,
    // the dialog starts to close, and the timer event follows only after the shrink.
    game::handleRewardVideoSucces();
    EXPECT_FALSE(dialog->showing());
    expectEventsOnlyAfterTheShrink({EVENT_REWARD_VIDEO_SUCCESS, EVENT_START_TIMER});
}

TEST_F(PuzzleDialogsTest, ExtraTimeStartsTheTimerOnceHoweverItCloses) {
    // The rounds use the close button, the back key and a rewarded video in turn, each on a new
    // dialog.
    for (int way = 0; way < 3; ++way) {
        events.clear();
        auto* dialog = open(game::ExtraTimeDialog::createDialog(dimLayer.get(), "animals"));
        ASSERT_NE(dialog, nullptr);
        if (way == 0) tapButton(dialog, game::ExtraTimeDialog::TAG_CLOSE);
        if (way == 1) app.backKey();
        if (way == 2) game::handleRewardVideoSucces();
        // A second success (or back key) while it closes changes nothing.
        game::handleRewardVideoSucces();
        app.backKey();
        app.advance(0.5f);
        // The extra success above adds one event in each round. Rounds 0 and 1 therefore expect
        // one success and one timer start, and round 2 expects two successes and still one timer
        // start.
        Events expected;
        if (way == 2) expected.push_back(EVENT_REWARD_VIDEO_SUCCESS);
        expected.push_back(EVENT_REWARD_VIDEO_SUCCESS);
        expected.push_back(EVENT_START_TIMER);
        EXPECT_EQ(events, expected) << "way " << way;
        EXPECT_EQ(dimLayer->getChildrenCount(), 0u);
        EXPECT_EQ(sceneBackActions, 0) << "the back key while it closes is still the dialog's";
        app.backKey();
        EXPECT_EQ(sceneBackActions, 1) << "with nothing left it is the scene's";
        // The last back key reached the scene on purpose, so the counter goes back to zero for the
        // next round.
        sceneBackActions = 0;
    }
}

// --- Time's up --------------------------------------------------------------------------------------

TEST_F(PuzzleDialogsTest, TimesUpLayout) {
    auto* dialog = open(game::TimesUpDialog::createDialog(dimLayer.get(), "animals"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(labelTexts(dialog),
              std::vector<std::string>{"Watch an ad to continue\nplaying with more time."});
    ASSERT_EQ(dialog->getButtons().size(), 3u);
    EXPECT_EQ(dialog->getButtons()[1]->getTag(), game::TimesUpDialog::TAG_WATCH);
    EXPECT_FLOAT_EQ(dialog->getButtons()[1]->getPositionY(), 260);
    EXPECT_EQ(dialog->getButtons()[2]->getTag(), game::TimesUpDialog::TAG_NO_THANKS);
    EXPECT_FLOAT_EQ(dialog->getButtons()[2]->getPositionY(), 130);
}

TEST_F(PuzzleDialogsTest, TimesUpEndsThePuzzleWithoutAVideo) {
    // The close button, the refusal and the back key, marked by -1, all end the puzzle. An event
    // list cleared in each round keeps the results apart.
    const int tags[] = {game::TimesUpDialog::TAG_CLOSE, game::TimesUpDialog::TAG_NO_THANKS, -1};
    for (int tag : tags) {
        events.clear();
        auto* dialog = open(game::TimesUpDialog::createDialog(dimLayer.get(), "animals"));
        ASSERT_NE(dialog, nullptr);
        if (tag < 0)
            app.backKey();
        else
            tapButton(dialog, tag);
        expectEventsOnlyAfterTheShrink({EVENT_EXIT_GAME});
    }
}

TEST_F(PuzzleDialogsTest, TimesUpAfterAWatchedVideoPostsNothing) {
    auto* dialog = open(game::TimesUpDialog::createDialog(dimLayer.get(), "animals"));
    ASSERT_NE(dialog, nullptr);
    tapButton(dialog, game::TimesUpDialog::TAG_WATCH);
    app.advance(1.0f);
    // Asking for the video does not close the dialog. It waits for the success report, because
    // closing without one ends the puzzle.
    EXPECT_TRUE(dialog->showing());
    EXPECT_EQ(callCount("watchRewardVideo", {"MORE_TIME_AFTER"}), 1u);
    EXPECT_EQ(soundCount("Click.mp3"), 1u);
    game::handleRewardVideoSucces();
    EXPECT_TRUE(dialog->isRewarded());
    game::handleRewardVideoSucces(); // while closing: hide() refuses
    // Both success events come from the handler and are there before the shrink ends. No exit
    // event may follow, since the rewarded player goes on with the puzzle.
    expectEventsOnlyAfterTheShrink({EVENT_REWARD_VIDEO_SUCCESS, EVENT_REWARD_VIDEO_SUCCESS});
    // One closing sound shows that the second success did not start the closing again.
    EXPECT_EQ(soundCount("Popup_Disappear.mp3"), 1u);
}

// --- Stage completed --------------------------------------------------------------------------------

struct StageCase {
    const char* category;
    int stage;
    bool hasNext;
    float backY;
    std::vector<testing_support::RecordingPort::Call> calls;
};

class StageCompletedReportTest : public PuzzleDialogsTest, public ::testing::WithParamInterface<StageCase> {};

TEST_P(StageCompletedReportTest, LaysOutTheButtonsAndReportsTheProgress) {
    const StageCase& c = GetParam();
    auto* dialog = open(game::StageCompletedDialog::createDialog(dimLayer.get(), c.category, c.stage));
    ASSERT_NE(dialog, nullptr);
    // Compared as a whole list, so an extra call, or the right calls in another order, also fails.
    // It is read before any button is tapped, so the reports must come from opening the dialog.
    EXPECT_EQ(port.calls(), c.calls);

    std::vector<std::string> expectedTexts = {"Stage " + std::to_string(c.stage) + " Completed!"};
    if (c.hasNext) expectedTexts.push_back("Next Stage");
    expectedTexts.push_back("Back");
    EXPECT_EQ(labelTexts(dialog), expectedTexts);

    ASSERT_EQ(dialog->getButtons().size(), c.hasNext ? 3u : 2u);
    // Back is the last button with and without a next button, so this lookup holds for both
    // layouts.
    const engine::Node* back = dialog->getButtons().back().get();
    EXPECT_EQ(back->getTag(), game::StageCompletedDialog::TAG_BACK);
    EXPECT_FLOAT_EQ(back->getPositionY(), c.backY);
    EXPECT_EQ(back->getColor(), engine::Color3B(236, 48, 48));
    if (c.hasNext) {
        const engine::Node* next = dialog->getButtons()[1].get();
        EXPECT_EQ(next->getTag(), game::StageCompletedDialog::TAG_NEXT);
        EXPECT_FLOAT_EQ(next->getPositionY(), 300);
        EXPECT_EQ(next->getColor(), engine::Color3B(126, 190, 34));
    }
}

using Call = testing_support::RecordingPort::Call;
// Stages 3, 18 and 24 report achievement 7, and 18 adds 8 for countries but not for animals. Stage
// 25 reports the finished category twice, as an event and as a decision point, and then
// achievement 2 in place of 7. The social category adds 9 after that.
INSTANTIATE_TEST_SUITE_P(
    Stages, StageCompletedReportTest,
    ::testing::Values(
        StageCase{"animals", 3, true, 165, {Call{"completeAchievement", {"7"}}}},
        StageCase{"animals", 24, true, 165, {Call{"completeAchievement", {"7"}}}},
        StageCase{"countries",
                  18,
                  true,
                  165,
                  {Call{"completeAchievement", {"7"}}, Call{"completeAchievement", {"8"}}}},
        StageCase{"animals", 18, true, 165, {Call{"completeAchievement", {"7"}}}},
        StageCase{
            "animals",
            25,
            false,
            200,
            {Call{"trackEventDDNA", {"categoryCompleted", R"({"categoryName":"animals"})"}},
             Call{"engagementWithDecisionPoint", {"CategoryCompleted", R"({"categoryName":"animals"})"}},
             Call{"completeAchievement", {"2"}}}},
        StageCase{"social",
                  25,
                  false,
                  200,
                  {Call{"trackEventDDNA", {"categoryCompleted", R"({"categoryName":"social"})"}},
                   Call{"engagementWithDecisionPoint", {"CategoryCompleted", R"({"categoryName":"social"})"}},
                   Call{"completeAchievement", {"2"}}, Call{"completeAchievement", {"9"}}}}),
    [](const auto& info) {
        // Some categories and stages could be listed again later, and the index keeps the test
        // names distinct.
        return testing_support::indexedName(info.index, std::string(info.param.category) + " stage " +
                                                            std::to_string(info.param.stage));
    });

TEST_F(PuzzleDialogsTest, CategoryCompletedParametersEscapeTheName) {
    // Quotes, backslashes and line breaks in a name must be escaped. Unescaped, the fifth name
    // would end its JSON string early and add a member of its own, so the parameters would no
    // longer hold just the category name.
    const struct {
        std::string name, params;
    } cases[] = {
        {"animals", R"({"categoryName":"animals"})"},
        {"", R"({"categoryName":""})"},
        {R"(rock "n" roll)", R"({"categoryName":"rock \"n\" roll"})"},
        {"back\\slash", R"({"categoryName":"back\\slash"})"},
        {"a\"}],\"x\":{\"", R"({"categoryName":"a\"}],\"x\":{\""})"},
        {"line\nbreak", R"({"categoryName":"line\nbreak"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::StageCompletedDialog::categoryCompletedParams(c.name), c.params);

    // Goes the whole way through the dialog: creating it is enough to send the report, without
    // show(). Stage 25 is needed because the category event belongs to the last stage.
    auto* dialog = game::StageCompletedDialog::createDialog(dimLayer.get(), R"(quote"d)", 25);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(callCount("trackEventDDNA", {"categoryCompleted", R"({"categoryName":"quote\"d"})"}), 1u);
}

// Each way of leaving the dialog with the events that must be heard, in order.
struct StageChoice {
    const char* how;
    Events expected;
};

class StageCompletedChoiceTest : public PuzzleDialogsTest,
                                 public ::testing::WithParamInterface<StageChoice> {};

TEST_P(StageCompletedChoiceTest, PostsTheChoiceAfterClosing) {
    // Stage 7 has a next stage, so the buttons are close, next and back at indexes 0, 1 and 2.
    auto* dialog = open(game::StageCompletedDialog::createDialog(dimLayer.get(), "animals", 7));
    ASSERT_NE(dialog, nullptr);
    const std::string how = GetParam().how;
    if (how == "next") tapNode(dialog->getButtons()[1].get());
    if (how == "back") tapNode(dialog->getButtons()[2].get());
    if (how == "close") tapNode(dialog->getButtons()[0].get());
    if (how == "key") app.backKey();
    if (how == "video") game::handleRewardVideoSucces();
    // A rewarded video does not close this dialog, so the shrink helper, which expects an empty
    // dim layer at its end, cannot be used and the case returns early.
    if (how == "video") {
        app.advance(0.5f);
        EXPECT_TRUE(dialog->showing()) << "no other event closes it";
        EXPECT_EQ(events, GetParam().expected);
        return;
    }
    expectEventsOnlyAfterTheShrink(GetParam().expected);
}

// Close, back and the back key all lead to the stage list, and only the next button goes on to
// another stage. The video row holds just the event posted by the handler.
INSTANTIATE_TEST_SUITE_P(Choices, StageCompletedChoiceTest,
                         ::testing::Values(StageChoice{"next", {EVENT_NEXT_STAGE}},
                                           StageChoice{"back", {EVENT_SHOW_STAGES}},
                                           StageChoice{"close", {EVENT_SHOW_STAGES}},
                                           StageChoice{"key", {EVENT_SHOW_STAGES}},
                                           StageChoice{"video", {EVENT_REWARD_VIDEO_SUCCESS}}),
                         [](const auto& info) { return std::string(info.param.how); });

TEST_F(PuzzleDialogsTest, ExitDialogIgnoresARewardedVideo) {
    auto* dialog = open(game::ExitPuzzleDialog::createDialog(dimLayer.get(), "animals"));
    ASSERT_NE(dialog, nullptr);
    game::handleRewardVideoSucces();
    // Long enough for a whole shrink, so the dialog would be gone if the video had closed it. Only
    // the handler's own event may be in the list, and no exit event.
    app.advance(0.5f);
    EXPECT_TRUE(dialog->showing());
    EXPECT_EQ(events, Events{EVENT_REWARD_VIDEO_SUCCESS});
}

} // namespace
} // namespace overlay_test
