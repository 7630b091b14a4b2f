// The play scene driven headless: real touches, keys and custom events on the simulated clock.
#include "tests/game/play/PlayFixture.h"
#include "tests/support/RecordingNavigator.h"

#include "game/core/CustomEvents.h"
#include "game/dialogs/ExitPuzzleDialog.h"
#include "game/dialogs/ExtraTimeDialog.h"
#include "game/dialogs/StageCompletedDialog.h"
#include "game/dialogs/TimesUpDialog.h"
#include "game/dialogs/UnplayableStageDialog.h"
#include "game/platform/Handlers.h"
#include "game/platform/PC.h"
#include "game/scenes/StageSelectScene.h"
#include "game/ui/SideMenu.h"
#include "game/ui/VMessagePopup.h"

#include "engine/scene/NineSliceSprite.h"

#include <map>
#include <set>

namespace {

using game::GameScene;
using game::VGame;
using play_test::BOARD;
using play_test::NINE_WORDS;
using play_test::PlayFixture;

const engine::Color3B WHITE = engine::Color3B::WHITE;
const engine::Color3B BLACK = engine::Color3B::BLACK;

// The flags run parallel to the scene's own word order, which differs from the file's, so tests
// that only need progress count them.
int foundCount(const GameScene* scene) {
    const auto& found = scene->getWordFound();
    return static_cast<int>(std::count(found.begin(), found.end(), true));
}

// Every key neutral: white background, black letter.
bool allKeysNeutral(const GameScene* scene) {
    // A traced key changes both its background and its letter, so both are compared. A found word
    // keeps its colours for a while after the release; callers wait about 0.8 s before they expect
    // a neutral board.
    for (int k = 0; k < 25; ++k)
        if (!(scene->getKeySprite(k)->getColor() == WHITE) || !(scene->getKeyLabel(k)->getColor() == BLACK))
            return false;
    return true;
}

// =====================================================================================================
// Loading and layout
// =====================================================================================================

using GameSceneLoading = PlayFixture;

TEST_F(GameSceneLoading, ShowsTheBoardTurnedAndEveryWordOnIt) {
    writeLevel(1, NINE_WORDS);
    GameScene* scene = open(1);
    ASSERT_NE(scene, nullptr);
    // The displayed board is the stored one turned by 0 to 3 quarter turns.
    game::LetterMatrix stored = game::BoardModel::fromCells(BOARD);
    // Compares before turning, so the first pass covers the unturned board and the fourth covers
    // three quarter turns. A fifth pass would only repeat the first.
    bool matchesATurn = false;
    for (int turn = 0; turn < 4 && !matchesATurn; ++turn) {
        matchesATurn = game::BoardModel::toCells(stored) == displayedLetters();
        game::BoardModel::rotate90(stored);
    }
    EXPECT_TRUE(matchesATurn);
    ASSERT_EQ(scene->getWordsToFind().size(), 9u);
    // The scene puts the words in an order of its own. A multiset ignores that order but still
    // notices a word that is lost or doubled.
    std::multiset<std::string> words(scene->getWordsToFind().begin(), scene->getWordsToFind().end());
    EXPECT_EQ(words, std::multiset<std::string>(NINE_WORDS.begin(), NINE_WORDS.end()));
    // Turning the board moves each letter to another key, so every word is looked up again on the
    // displayed letters; -1 would mark a letter that has no key in the path.
    for (const std::string& word : NINE_WORDS) {
        const auto keys = pathOf(word);
        EXPECT_EQ(std::count(keys.begin(), keys.end(), -1), 0) << word;
    }
    // The start is reported: "Level Start", then "puzzleStarted" and the "PuzzleStarted" engagement.
    const auto methods = port.methods();
    // Stops here when reports are missing, as the next checks index the first three calls
    // directly. Comparing them by position also fixes the order in which they are sent.
    ASSERT_GE(methods.size(), 3u);
    EXPECT_EQ(port.calls()[0], (testing_support::RecordingPort::Call{
                                   "trackEvent", {"Level Start", R"({"CATEGORY":"fixture"})"}}));
    EXPECT_EQ(port.calls()[1],
              (testing_support::RecordingPort::Call{
                  "trackEventDDNA", {"puzzleStarted", R"({"puzzleCategory":"fixture","puzzleNumber":1})"}}));
    EXPECT_EQ(port.calls()[2], (testing_support::RecordingPort::Call{
                                   "engagementWithDecisionPoint",
                                   {"PuzzleStarted", R"({"categoryName":"fixture","puzzleNumber":1})"}}));
}

TEST_F(GameSceneLoading, TwoScenesOfOneStageDifferInWordOrderOrTurn) {
    writeLevel(1, NINE_WORDS);
    // Sets keep one copy of equal entries, so a size above 1 means that at least two of the
    // openings differed. Both the word order and the board have to vary.
    std::set<std::vector<std::string>> orders;
    std::set<std::vector<std::string>> boards;
    // With four equally likely turns, six openings would all show the same board only once in 4^5
    // = 1024 runs, so six are enough to see a difference.
    for (int i = 0; i < 6; ++i) {
        GameScene* scene = open(1);
        orders.insert(scene->getWordsToFind());
        boards.insert(displayedLetters());
    }
    EXPECT_GT(orders.size(), 1u);
    EXPECT_GT(boards.size(), 1u);
}

TEST_F(GameSceneLoading, FourWordsUseTheFirstFourSlotsAndASpacedWordKeepsItsSpace) {
    writeLevel(1, {"CA T", "DOG", "BIRD", "FISH"});
    GameScene* scene = open(1);
    finishEntry();
    // The names a slot is known by carry no space, even where the file's word does; the text on
    // screen is a separate value and still reads "CA T" until the word is found.
    const std::vector<std::string> expected = {"CAT", "DOG", "BIRD", "FISH"};
    std::multiset<std::string> names;
    // Goes through all nine slots, not just the four in use: a spare slot must be hidden and hold
    // no text.
    for (int n = 0; n < 9; ++n) {
        engine::Label* slot = scene->getWordLabel(n);
        ASSERT_NE(slot, nullptr);
        if (n < 4) {
            EXPECT_TRUE(slot->isVisible()) << n;
            names.insert(slot->getName());
            // Slot n belongs to word n of the scene's list, so an index found in one can be used
            // in the other.
            EXPECT_EQ(slot->getName(), scene->getWordsToFind()[n]);
            if (slot->getName() == "CAT") {
                EXPECT_EQ(slot->getString(), "CA T");
            }
        } else {
            EXPECT_FALSE(slot->isVisible()) << n;
            EXPECT_EQ(slot->getString(), "");
        }
    }
    EXPECT_EQ(names, std::multiset<std::string>(expected.begin(), expected.end()));
    // Slots 0, 1, 2 share the top row left to right; slot 3 starts the middle row.
    EXPECT_LT(scene->getWordLabel(0)->getPositionX(), scene->getWordLabel(1)->getPositionX());
    EXPECT_LT(scene->getWordLabel(1)->getPositionX(), scene->getWordLabel(2)->getPositionX());
    // Slots fill three columns row by row: 3 % 3 = 0 puts slot 3 under slot 0, at the same x and
    // lower down.
    EXPECT_FLOAT_EQ(scene->getWordLabel(3)->getPositionX(), scene->getWordLabel(0)->getPositionX());
    EXPECT_LT(scene->getWordLabel(3)->getPositionY(), scene->getWordLabel(0)->getPositionY());
}

TEST_F(GameSceneLoading, ScreenTypeThreePlacesTheBoardAtFixedPoints) {
    writeLevel(1, {"CAT"});
    GameScene* scene = open(1);
    // The fixed places below belong to this screen type only, so the test stops if the fixture's
    // default size is ever sorted into another one.
    ASSERT_EQ(vgame().getScreenType(), 3);
    EXPECT_EQ(scene->getBoardLayer()->getPosition(), engine::Vec2(400, 650));
    EXPECT_FLOAT_EQ(scene->getBoardLayer()->getScale(), 0.875f);
    EXPECT_EQ(scene->getWordsLayer()->getPosition(), engine::Vec2(400, 210));
    EXPECT_FLOAT_EQ(scene->getWordsLayer()->getScale(), 0.875f);
    // The keys fly in from outside the board, so their centres are only worth measuring once the
    // entry is over.
    finishEntry();
    // Key 0 is the bottom-left key, key 24 the top-right one.
    EXPECT_LT(keyCentre(0).x, keyCentre(4).x);
    EXPECT_LT(keyCentre(0).y, keyCentre(20).y);
    // Key 12 is the middle of the 5 by 5 board, so it lands on the board layer's own position
    // whatever the layer's scale is.
    EXPECT_NEAR(keyCentre(12).x, 400, 0.01);
    EXPECT_NEAR(keyCentre(12).y, 650, 0.01);
}

class TallGameScene : public PlayFixture {
protected:
    // A screen taller for its width than the default one, which gives screen type 0, where the
    // places are worked out from the height.
    TallGameScene() : PlayFixture({800, 1700}) {}
};

TEST_F(TallGameScene, ScreenTypeZeroFollowsTheVisibleHeight) {
    writeLevel(1, {"CAT"});
    GameScene* scene = open(1);
    ASSERT_EQ(vgame().getScreenType(), 0);
    // 1700 * 0.82 = 1394 for the selection text. The board then sits 480 lower, at 914, and the
    // word list another 520 lower, at 394.
    const float selectionY = 1700 * 0.82f;
    EXPECT_NEAR(scene->getSelectionLabel()->getPositionY(), selectionY, 0.01);
    EXPECT_NEAR(scene->getBoardLayer()->getPositionY(), selectionY - 480, 0.01);
    EXPECT_NEAR(scene->getWordsLayer()->getPositionY(), selectionY - 480 - 520, 0.01);
    EXPECT_FLOAT_EQ(scene->getBoardLayer()->getScale(), 1.0f);
    // The dim layer covers the whole screen.
    const engine::Rect dim = scene->getDimLayer()->getBoundingBox();
    EXPECT_EQ(dim, engine::Rect(0, 0, 800, 1700));
}

struct DamagedLevel {
    const char* name;
    std::string text;
    bool lettersShown;
    // How many words stay playable. Zero sends the case down the branch for a stage that cannot be
    // played; any other number has to load and run as a normal puzzle.
    std::size_t words;
};

TEST_F(GameSceneLoading, DamagedLevelFilesLoadWhatIsSafe) {
    const std::string letters24 =
        R"(["C","A","T","S","X","D","O","G","E","Y","B","I","R","D","Z","F","I","S","H","Q","L","I","O","N"])";
    const std::string board = play_test::levelJson(BOARD, {});
    // Cuts the matrix out of a valid level as text, from the first opening bracket to the first
    // closing one. That works because the matrix is the first array in the file and its letters
    // contain no brackets.
    const std::string boardArray = board.substr(board.find('['), board.find(']') - board.find('[') + 1);
    // The damage is of three kinds. A broken file or matrix leaves nothing to find. A broken word
    // entry costs only itself: of 1, "CAT", null, an object and "DOG", two words remain. Too many
    // words are cut to the nine slots. In the case with a number, substr(4) drops the opening
    // bracket and the first quoted letter, so the 7 takes that letter's place and the matrix still
    // has 25 entries.
    const DamagedLevel cases[] = {
        {"not JSON", "{\"matrix\": [", false, 0},
        {"missing file", "", false, 0},
        {"root is an array", "[1, 2]", false, 0},
        {"matrix of 24 entries", R"({"matrix":)" + letters24 + R"(,"words":["CAT"]})", false, 0},
        {"matrix with a number", R"({"matrix":[7)" + boardArray.substr(4) + R"(,"words":["CAT"]})", false, 0},
        {"matrix not an array", R"({"matrix":"CATS","words":["CAT"]})", false, 0},
        {"words not an array", R"({"matrix":)" + boardArray + R"(,"words":"CAT"})", true, 0},
        {"words with non-strings", R"({"matrix":)" + boardArray + R"(,"words":[1,"CAT",null,{"a":1},"DOG"]})",
         true, 2},
        {"twelve words",
         R"({"matrix":)" + boardArray +
             R"(,"words":["CAT","DOG","BIRD","FISH","LION","CATS","DOGE","SEY","XY","TAC","GOD","YX"]})",
         true, 9},
        {"a word of spaces", R"({"matrix":)" + boardArray + R"(,"words":["  ","CAT"]})", true, 1},
        {"a word not on the board", R"({"matrix":)" + boardArray + R"(,"words":["CAT","ZEBRA","DOG"]})", true,
         2},
        {"no words", R"({"matrix":)" + boardArray + R"(,"words":[]})", true, 0},
        {"only words not on the board", R"({"matrix":)" + boardArray + R"(,"words":["ZEBRA"]})", true, 0},
    };
    settings().setBoolForKey("video_ad", false); // no extra-time offer from stage 5 on
    // Each case gets a stage of its own, counting up. Progress can therefore rise from case to
    // case, and no case finds the file of an earlier one.
    int stage = 1;
    for (const DamagedLevel& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaving the file unwritten is the fault under test here; the case's empty text is not
        // used.
        if (std::string(c.name) != "missing file") writeLevelText(stage, c.text);
        GameScene* scene = open(stage);
        if (c.words == 0) {
            // Nothing to find: never a board that cannot be finished. The player is told, the stage counts
            // as passed, and the back key leads to the stage selection.
            app.advance(0.5f);
            ASSERT_NE(current(), nullptr);
            EXPECT_TRUE(current()->isUnplayable());
            EXPECT_NE(dynamic_cast<game::UnplayableStageDialog*>(topOverlay()), nullptr);
            // The progress takes the stage's own number even if stages before it were not solved:
            // cases 8 to 11 are playable but left unfinished, so the twelfth lifts it from 7 to
            // 12.
            EXPECT_EQ(vgame().getPosition(play_test::CATEGORY), stage);
            app.backKey();
            app.advance(0.5f);
            EXPECT_EQ(current(), nullptr);
            EXPECT_NE(stageSelection(), nullptr);
            ++stage;
            continue;
        }
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->getWordsToFind().size(), c.words);
        EXPECT_EQ(scene->getWordFound().size(), c.words);
        // The centre key stays where it is under any quarter turn, so its letter can be checked
        // without knowing how the board was turned.
        EXPECT_EQ(displayedLetters()[12] == "R", c.lettersShown);
        if (!c.lettersShown) {
            for (const std::string& letter : displayedLetters())
                EXPECT_EQ(letter, "");
        }
        // The scene plays on: the entry animation ends and the countdown runs.
        finishEntry();
        EXPECT_TRUE(scene->isTimerRunning());
        // A touch on a key of an empty board is judged without a crash.
        app.drag({keyCentre(0), keyCentre(1)});
        // A finished drag leaves no path whether or not it touched a word, so this holds for every
        // playable case.
        EXPECT_TRUE(current()->getPuzzle().getPath().empty());
        ++stage;
    }
}

TEST_F(GameSceneLoading, AHostileLevelLoadsItsStageWithinASecondOfGameTime) {
    // One letter on nearly every key and words that fail only at their last letters: a search trying
    // every path of A keys would stall the load for minutes.
    std::vector<std::string> matrix(25, "A");
    matrix[0] = "C";
    matrix[2] = "T";
    matrix[4] = "Z";
    matrix[20] = "B";
    const std::string tenA(10, 'A');
    // The words ending in ZB, BZ and TC have countless A paths that all fail at the last step. Ten
    // A's and CAT (keys 0, 1, 2) do lie on the board.
    writeLevel(
        1,
        {"CAT", std::string(14, 'A') + "ZB", std::string(16, 'A') + "BZ", tenA, std::string(12, 'A') + "TC"},
        matrix);
    GameScene* scene = open(1);
    ASSERT_NE(scene, nullptr);
    // Both times come from the simulated clock, so the limit does not depend on how fast the
    // machine is.
    EXPECT_LE(enteredAt - loadedAt, 1.0);
    // Sorted because the scene's order varies; the run of A's comes before "CAT". Only the two
    // words that can be traced are kept.
    std::vector<std::string> words = scene->getWordsToFind();
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (std::vector<std::string>{tenA, "CAT"}));
    finishEntry();
    EXPECT_TRUE(current()->isTimerRunning());
    trace("CAT");
    EXPECT_EQ(foundCount(current()), 1);
}

// With stages 1 and 2 passed and stage 3's file damaged: stage 3 says it cannot be played and counts as
// passed, the analytics log holds no start for it (nothing would ever end it), and from the stage list
// stage 4 opens and plays.
TEST_F(GameSceneLoading, ADamagedStageIsPassedWithAMessageAndTheNextOneOpens) {
    // Progress 2 means that stages 1 and 2 are passed, so stage 3 is the next one to play.
    vgame().setPosition(play_test::CATEGORY, 2);
    settings().setBoolForKey("tut2_shown", true);
    writeLevelText(3, "{\"matrix\": [");
    writeLevel(4, NINE_WORDS);
    GameScene* scene = open(3);
    ASSERT_NE(scene, nullptr);
    // Far longer than the 0.9 s entry, so the stage would have had time to leave by itself if it
    // did.
    app.advance(5.0f);
    ASSERT_NE(current(), nullptr) << "the stage stays on screen with its message";
    auto* dialog = dynamic_cast<game::UnplayableStageDialog*>(topOverlay());
    ASSERT_NE(dialog, nullptr);
    // Gathers the texts of the panel's direct children. Each expected text must be among them;
    // where it stands does not matter.
    std::set<std::string> texts;
    for (const auto& child : dialog->getPanel()->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child.get())) texts.insert(label->getString());
    for (const char* text : {"Stage 3", "This stage cannot be played.", "It counts as passed.", "OK"})
        EXPECT_EQ(texts.count(text), 1u) << text;
    EXPECT_EQ(vgame().getPosition(play_test::CATEGORY), 3);
    EXPECT_FALSE(current()->isTimerRunning());
    // Counts the three reports that mark a start. It reads the log anew at each call, so the same
    // check serves before and after stage 4 is opened.
    const auto starts = [&] {
        return std::vector<std::size_t>{countCalls("trackEvent", "Level Start"),
                                        countCalls("trackEventDDNA", "puzzleStarted"),
                                        countCalls("engagementWithDecisionPoint", "PuzzleStarted")};
    };
    EXPECT_EQ(starts(), (std::vector<std::size_t>{0, 0, 0}));
    EXPECT_EQ(countCalls("engagementWithDecisionPoint", "PuzzleExited"), 0u);

    // "OK": the stage list, where stage 4 is the current stage and opens.
    ASSERT_FALSE(dialog->getButtons().empty());
    // The last button in the dialog's list is "OK".
    app.tapNode(dialog->getButtons().back().get());
    app.advance(0.5f);
    game::StageSelectScene* stages = stageSelection();
    ASSERT_NE(stages, nullptr);
    // The stage list is busy while it comes in. The wait and the check below make sure that the
    // tap on stage 4 is made when the list takes it.
    app.advance(2.5f);
    ASSERT_FALSE(stages->isBusy());
    app.tapNode(stages->getStageKey(4));
    app.advance(2.5f);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->getStage(), 4);
    EXPECT_FALSE(current()->isUnplayable());
    EXPECT_EQ(current()->getWordsToFind().size(), NINE_WORDS.size());
    // The log was not cleared in between, so exactly one of each means that they all come from
    // stage 4 and still none from stage 3.
    EXPECT_EQ(starts(), (std::vector<std::size_t>{1, 1, 1}));
}

// The last stage damaged: passing it completes the category, reported once as a solved last stage is.
TEST_F(GameSceneLoading, ADamagedLastStageCompletesTheCategory) {
    // One short of the last stage, so passing stage 25 is what completes the category.
    vgame().setPosition(play_test::CATEGORY, 24);
    settings().setBoolForKey("tut2_shown", true);
    writeLevelText(25, "{\"matrix\": [");
    ASSERT_NE(open(25), nullptr);
    app.advance(5.0f);
    ASSERT_NE(dynamic_cast<game::UnplayableStageDialog*>(topOverlay()), nullptr);
    EXPECT_EQ(vgame().getPosition(play_test::CATEGORY), 25);
    // Exactly one, even after five seconds on the message: the completion must not be reported
    // again while the dialog stays up.
    EXPECT_EQ(countCalls("trackEventDDNA", "categoryCompleted"), 1u);
    EXPECT_EQ(countCalls("engagementWithDecisionPoint", "CategoryCompleted"), 1u);
}

// --- time limits ---------------------------------------------------------------------------------------

struct TimeLimitCase {
    // The stored list as text: comma-separated seconds, the first entry for stage 1. Cases may
    // point into a string of the test, which has to outlive them unchanged.
    const char* remote;
    int stage;
    int expected;
};

TEST_F(GameSceneLoading, TimeLimitsFollowTheRemoteListWhereItReaches) {
    // Builds "10,20,...,300": entry i is i * 10, so the expected limit shows which entry was read.
    std::string thirty;
    for (int i = 1; i <= 30; ++i)
        thirty += std::to_string(i * 10) + (i < 30 ? "," : "");
    // Without a usable entry a stage has 235 - 5 * stage seconds: 230, 225, 220 and so on down to
    // 110 at stage 25. Later stages stay at 110. With the long list, stage 26 also uses entry 25
    // (250), not its own 260. An entry is read as far as its digits go, so "12abc" is 12, while
    // "abc" gives no number and falls back to the stage's own limit.
    const TimeLimitCase cases[] = {
        {"", 1, 230},
        {"", 2, 225},
        {"", 25, 110},
        {"100,90", 1, 100},
        {"100,90", 2, 90},
        {"100,90", 3, 220},
        {thirty.c_str(), 25, 250},
        {thirty.c_str(), 1, 10},
        {"100,abc,90", 1, 100},
        {"100,abc,90", 2, 225},
        {"abc", 1, 230},
        {"", 26, 110},
        {"", 40, 110},
        {thirty.c_str(), 26, 250},
        // Below one second is no limit: the stage keeps its own.
        {"-5,12abc,30", 1, 230},
        {"-5,12abc,30", 2, 12},
        {"0,90", 1, 230},
        {"0,90", 2, 90},
        // Far too long is cut to the longest countdown.
        {"2147483647", 1, GameScene::MAX_TIME_LEFT},
        {"99999999999999999999", 1, GameScene::MAX_TIME_LEFT},
    };
    for (const TimeLimitCase& c : cases) {
        SCOPED_TRACE(std::string(c.remote) + " stage " + std::to_string(c.stage));
        settings().setStringForKey("progressionTimeChange", c.remote);
        // The limit is settled when the scene is created, so the scene need not be run and no
        // level file is written.
        engine::RefPtr<engine::Scene> scene = GameScene::createScene(play_test::CATEGORY, c.stage);
        ASSERT_TRUE(scene);
        // The play layer is the first child of the scene that createScene returns.
        auto* play = dynamic_cast<GameScene*>(scene->getChildren().front().get());
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->getTimeLeft(), c.expected);
    }
}

TEST_F(GameSceneLoading, StageOneShowsItsLimitBeforeTheCountdownStarts) {
    writeLevel(1, {"CAT"});
    open(1);
    // 230 seconds are 3 * 60 + 50. The text is there from the start, while the entry is still
    // running.
    EXPECT_EQ(countdownText(), "3:50");
}

TEST_F(GameSceneLoading, CountdownTextIsMinutesAndTwoDigitSeconds) {
    writeLevel(1, {"CAT"});
    GameScene* scene = open(1);
    // Values on both sides of the minute (59, 65), one that needs a leading zero (9), zero itself,
    // and one with two digits of minutes (600).
    const std::map<int, std::string> cases = {{230, "3:50"}, {65, "1:05"},   {0, "0:00"},
                                              {9, "0:09"},   {600, "10:00"}, {59, "0:59"}};
    for (const auto& [secs, text] : cases) {
        // Draws the given seconds directly, so no countdown has to run to reach them.
        scene->updateCountDown(secs);
        EXPECT_EQ(countdownText(), text) << secs;
    }
}

// =====================================================================================================
// Tracing
// =====================================================================================================

using GameSceneTracing = PlayFixture;

TEST_F(GameSceneTracing, AWordTracedForwardsOrBackwardsIsFoundOnce) {
    writeLevel(1, NINE_WORDS);
    GameScene* scene = open(1);
    finishEntry();

    // A mark is a position in the log of sounds played; soundsSince returns what was added after
    // it, which keeps earlier sounds out of the comparison.
    std::size_t mark = soundMark();
    trace("DOG");
    EXPECT_EQ(foundCount(scene), 1);
    EXPECT_EQ(scene->getPuzzle().getSelection(), "DOG");
    // The path's letters are kept as "DOG"; only the label puts spaces between them.
    EXPECT_EQ(scene->getSelectionLabel()->getString(), "D O G");
    EXPECT_TRUE(scene->getSelectionLabel()->isVisible());
    // One sound for the first key, a tick for each key added, then the verdict: a three-letter
    // word gives two ticks.
    EXPECT_EQ(soundsSince(mark),
              (std::vector<std::string>{"sounds/NewGuess.mp3", "sounds/GuessTick.mp3", "sounds/GuessTick.mp3",
                                        "sounds/Guess_Correct_1.mp3"}));
    EXPECT_EQ(scene->getConnectorCount(), 0u);
    // The found word's keys hold their colour and then turn back; 0.8 s is enough for all of that.
    app.advance(0.8f);
    EXPECT_TRUE(allKeysNeutral(scene));

    mark = soundMark();
    traceBackwards("BIRD");
    EXPECT_EQ(foundCount(scene), 2);
    EXPECT_EQ(soundsSince(mark).back(), "sounds/Guess_Correct_2.mp3");

    // Tracing a found word again is a miss.
    app.advance(0.8f);
    mark = soundMark();
    trace("DOG");
    EXPECT_EQ(foundCount(scene), 2);
    EXPECT_EQ(soundsSince(mark).back(), "sounds/Guess_Wrong.mp3");
    EXPECT_FALSE(scene->getSelectionLabel()->isVisible());
    // There is no wait before this check: after a miss the keys are neutral at once, unlike after
    // a found word.
    EXPECT_TRUE(allKeysNeutral(scene));
}

TEST_F(GameSceneTracing, ATapPlaysNewGuessThenWrongGuessAndLeavesNoKeyColoured) {
    writeLevel(1, NINE_WORDS);
    GameScene* scene = open(1);
    finishEntry();
    const std::size_t mark = soundMark();
    const engine::Vec2 p = keyCentre(12);
    app.tap(p.x, p.y);
    app.advance(0.2f);
    // The press alone starts a guess, and the release judges it. A single letter adds no tick and
    // is not a word in the list.
    EXPECT_EQ(soundsSince(mark), (std::vector<std::string>{"sounds/NewGuess.mp3", "sounds/Guess_Wrong.mp3"}));
    EXPECT_TRUE(allKeysNeutral(scene));
    EXPECT_TRUE(scene->getPuzzle().getPath().empty());
    EXPECT_EQ(foundCount(scene), 0);
}

TEST_F(GameSceneTracing, StepsBackOnlyOntoThePreviousKey) {
    writeLevel(1, NINE_WORDS);
    GameScene* scene = open(1);
    finishEntry();
    // A word of four letters, so that there is a key two steps and a key three steps behind the
    // trace's end.
    const std::vector<int> cats = pathOf("CATS");
    const std::size_t mark = soundMark();
    press(cats[0]);
    moveTo(keyCentre(cats[1]));
    EXPECT_EQ(scene->getPuzzle().getPath(), (std::vector<int>{cats[0], cats[1]}));
    EXPECT_EQ(scene->getConnectorCount(), 1u);
    // Back onto the first key: the second leaves the trace.
    moveTo(keyCentre(cats[0]));
    EXPECT_EQ(scene->getPuzzle().getPath(), (std::vector<int>{cats[0]}));
    EXPECT_EQ(scene->getPuzzle().getSelection(), "C");
    EXPECT_EQ(scene->getConnectorCount(), 0u);
    // A moment for the key that left the trace to take its neutral colour.
    app.advance(0.1f);
    EXPECT_EQ(scene->getKeySprite(cats[1])->getColor(), WHITE);
    // Stepping back ticks just as adding a key does, so the second tick here belongs to A leaving
    // the path.
    EXPECT_EQ(soundsSince(mark), (std::vector<std::string>{"sounds/NewGuess.mp3", "sounds/GuessTick.mp3",
                                                           "sounds/GuessTick.mp3"}));
    // Along C, A, T, S; the finger then jumps straight back onto C, two or more keys back: nothing.
    moveTo(keyCentre(cats[1]));
    // At S the previous key is T. Moving to A (two back) and then C (three back) matches neither a
    // step back nor a new key, so the path keeps its four keys and three connectors.
    moveTo(keyCentre(cats[2]));
    moveTo(keyCentre(cats[3]));
    moveTo(keyCentre(cats[1]));
    moveTo(keyCentre(cats[0]));
    EXPECT_EQ(scene->getPuzzle().getPath(), cats);
    EXPECT_EQ(scene->getPuzzle().getSelection(), "CATS");
    EXPECT_EQ(scene->getConnectorCount(), 3u);
    release();
    // The finger is lifted over C, yet the word counts: the path is judged, not the place of the
    // release.
    EXPECT_EQ(foundCount(scene), 1);
}

TEST_F(GameSceneTracing, AJumpOverAKeyAddsNothingUntilTheFingerReachesANeighbour) {
    writeLevel(1, NINE_WORDS);
    GameScene* scene = open(1);
    finishEntry();
    const std::vector<int> cat = pathOf("CAT");
    press(cat[0]);
    moveTo(keyCentre(cat[2])); // two keys away: not bonded
    // Keys between two touch positions are not filled in. The finger went from C to T, and A,
    // which it passed, is not on the path.
    EXPECT_EQ(scene->getPuzzle().getPath(), (std::vector<int>{cat[0]}));
    moveTo(keyCentre(cat[1]));
    moveTo(keyCentre(cat[2]));
    EXPECT_EQ(scene->getPuzzle().getPath(), cat);
    release();
    EXPECT_EQ(foundCount(scene), 1);
}

TEST_F(GameSceneTracing, GrazingTheOuterQuarterOfANeighbourAddsNothing) {
    writeLevel(1, NINE_WORDS);
    GameScene* scene = open(1);
    finishEntry();
    const std::vector<int> cat = pathOf("CAT");
    engine::Sprite* from = scene->getKeySprite(cat[0]);
    engine::Sprite* to = scene->getKeySprite(cat[1]);
    // Positions in the board layer's own coordinates, where neighbouring keys are 160 apart.
    // boardToWorld turns a point into a screen position just before the finger moves there.
    const engine::Vec2 a = from->getPosition();
    const engine::Vec2 b = to->getPosition();
    const engine::Size size = to->getContentSize();
    ASSERT_GT(size.width, 0) << "key frame missing";
    // Points inside the neighbour's box but outside its central half, on the side facing the first key
    // and at a corner.
    const engine::Vec2 dir((b.x - a.x) / 160.0f, (b.y - a.y) / 160.0f);
    // A key is joined within a quarter of its size from its centre. The first point is 0.4 away on
    // the near side, the second 0.3 away on both axes. With the neighbour to the right, dir is (1,
    // 0) and the second point is 0.3 left and 0.3 up; the comparisons with 0 add the offset on the
    // axis the trace does not run along.
    const engine::Vec2 grazes[] = {
        {b.x - dir.x * size.width * 0.4f, b.y - dir.y * size.height * 0.4f},
        {b.x - dir.x * size.width * 0.3f + size.width * 0.3f * (dir.x == 0),
         b.y - dir.y * size.height * 0.3f + size.height * 0.3f * (dir.y == 0)},
    };
    press(cat[0]);
    for (const engine::Vec2& graze : grazes) {
        // Makes sure the point does touch the key's box; a point outside it would be refused for
        // another reason and prove nothing.
        ASSERT_TRUE(to->getBoundingBox().containsPoint(graze));
        moveTo(boardToWorld(graze));
        EXPECT_EQ(scene->getPuzzle().getPath(), (std::vector<int>{cat[0]}));
    }
    // Just inside the central half it joins.
    moveTo(boardToWorld({b.x - dir.x * size.width * 0.24f, b.y - dir.y * size.height * 0.24f}));
    // 0.24 of the size from the centre is just under the quarter, while 0.3 was refused above, so
    // the two checks enclose the limit.
    EXPECT_EQ(scene->getPuzzle().getPath(), (std::vector<int>{cat[0], cat[1]}));
    release();
}

TEST_F(GameSceneTracing, TheSameWordListedTwiceIsFoundTwice) {
    writeLevel(1, {"CAT", "DOG", "CAT"});
    GameScene* scene = open(1);
    finishEntry();
    trace("CAT");
    // One trace fills one entry of the list, though two entries match it.
    EXPECT_EQ(foundCount(scene), 1);
    app.advance(0.8f);
    trace("CAT");
    EXPECT_EQ(foundCount(scene), 2);
    const auto& words = scene->getWordsToFind();
    // Now both CAT entries are found and DOG is not. Going by the word instead of an index keeps
    // this independent of the scene's order.
    for (std::size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(scene->getWordFound()[i], words[i] == "CAT");
    app.advance(0.8f);
    trace("CAT");
    // With no open CAT entry left, a third trace changes nothing.
    EXPECT_EQ(foundCount(scene), 2);
}

TEST_F(GameSceneTracing, AWordStoredWithASpaceIsTracedWithoutItAndShownWithoutIt) {
    writeLevel(1, {"CA T", "DOG"});
    GameScene* scene = open(1);
    finishEntry();
    // The word's slot is not known beforehand because the order varies, so it is looked up by its
    // name, which has no space.
    engine::Label* slot = nullptr;
    for (int n = 0; n < 2; ++n)
        if (scene->getWordLabel(n)->getName() == "CAT") slot = scene->getWordLabel(n);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->getString(), "CA T");
    trace("CAT");
    EXPECT_EQ(foundCount(scene), 1);
    // The slot's text changes when the word is found, which also makes it narrower.
    EXPECT_EQ(slot->getString(), "CAT");
    ASSERT_EQ(scene->getWordBackgrounds().size(), 1u);
    EXPECT_EQ(scene->getWordBackgrounds()[0]->getPosition(), slot->getPosition());
    // The background is 56 points wider than the shortened text. Sized from "CA T" it would be too
    // wide, so the text has to change before it is measured.
    EXPECT_FLOAT_EQ(scene->getWordBackgrounds()[0]->getContentSize().width,
                    slot->getContentSize().width + 56);
}

TEST_F(GameSceneTracing, FoundWordsCycleFiveColoursAndNineSounds) {
    writeLevel(1, NINE_WORDS);
    GameScene* scene = open(1);
    finishEntry();
    // The words are found in this order whatever order the scene holds them in, since a trace goes
    // by the letters on the board. Seven words are enough to pass the end of the five colours.
    const std::vector<std::string> order = {"CAT", "DOG", "BIRD", "FISH", "LION", "CATS", "DOGE"};
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        const std::size_t mark = soundMark();
        trace(order[i]);
        ASSERT_EQ(foundCount(scene), static_cast<int>(i + 1));
        const auto& backgrounds = scene->getWordBackgrounds();
        ASSERT_EQ(backgrounds.size(), i + 1);
        // The newest background is the last in the list. The sixth word (i = 5) takes colour 0
        // again, while the sounds go on to number 6.
        EXPECT_EQ(backgrounds.back()->getColor(), VGame::COLORS_3B[i % 5]);
        EXPECT_EQ(soundsSince(mark).back(), "sounds/Guess_Correct_" + std::to_string(i + 1) + ".mp3");
        // Lets the keys turn back before the next word, as words such as CAT and CATS share them.
        app.advance(0.8f);
    }
    // The seventh word: colour slot 1 again, sound 7.
    EXPECT_EQ(scene->getWordBackgrounds()[6]->getColor(), VGame::COLORS_3B[1]);
    // Both indices point at what comes next: after seven words that is colour 7 % 5 = 2 and sound
    // 8.
    EXPECT_EQ(scene->getColorIndex(), 2);
    EXPECT_EQ(scene->getCorrectSoundIndex(), 8);
}

TEST_F(GameSceneTracing, TheNineCorrectSoundsWrapToTheFirstAfterTheNinth) {
    // A puzzle holds at most nine words, so play alone never reaches the wrap: the demonstration and
    // eight words play sounds 1..9, and the cycle must start again at 1 rather than ask for a tenth.
    writeLevel(1, NINE_WORDS);
    GameScene* scene = open(1);
    finishEntry();
    const std::size_t mark = soundMark();
    // Calls the sound step directly. Eleven calls go past the ninth sound and two steps into the
    // next round.
    for (int i = 0; i < 11; ++i)
        scene->playGuessCorrectSound();
    std::vector<std::string> expected;
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2})
        expected.push_back("sounds/Guess_Correct_" + std::to_string(n) + ".mp3");
    EXPECT_EQ(soundsSince(mark), expected);
}

TEST_F(GameSceneTracing, ATraceIsColouredAndJoinedByConnectorsOfItsColour) {
    writeLevel(1, NINE_WORDS);
    GameScene* scene = open(1);
    finishEntry();
    const std::vector<int> bird = pathOf("BIRD");
    press(bird[0]);
    moveTo(keyCentre(bird[1]));
    moveTo(keyCentre(bird[2]));
    // The connectors pop above their resting size when they appear; after 0.2 s they are back at
    // scale 1, which is checked below.
    app.advance(0.2f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scene->getKeySprite(bird[i])->getColor(), VGame::COLORS_3B[0]);
        EXPECT_EQ(scene->getKeyLabel(bird[i])->getColor(), WHITE);
    }
    // The last letter has not been reached yet and must still be neutral.
    EXPECT_EQ(scene->getKeySprite(bird[3])->getColor(), WHITE);
    EXPECT_EQ(scene->getConnectorCount(), 2u);
    // The pieces are the purple frames, between their keys.
    int pieces = 0;
    // The board layer also holds the keys, so the connectors are picked out by the start of their
    // picture name; purple is the set for the first colour.
    for (const auto& child : scene->getBoardLayer()->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
        if (!sprite || sprite->getResourceName().rfind("purple_angle", 0) != 0) continue;
        ++pieces;
        // Connectors lie on layer 15, below the demonstration's hand on layer 20.
        EXPECT_EQ(sprite->getLocalZOrder(), 15);
        EXPECT_FLOAT_EQ(sprite->getScale(), 1.0f);
    }
    EXPECT_EQ(pieces, 2);
    EXPECT_EQ(scene->getSelectionLabel()->getString(), "B I R");
    release();
}

// The two keys, the number at the end of the connector's picture name, and the picture's offset
// from the first key.
struct ConnectorCase {
    int from, to, direction;
    float dx, dy;
};

TEST_F(GameSceneTracing, ConnectorPiecesFollowTheDirectionTable) {
    writeLevel(1, NINE_WORDS);
    GameScene* scene = open(1);
    finishEntry();
    // The eight neighbours of key 12: right +1, left -1, up +5, down -5, then the diagonals 16 (up
    // left), 6 (down left), 18 (up right) and 8 (down right). Keys are 160 apart, so the offsets
    // of about 80 put each piece near the middle of the gap; they are not exact halves, because
    // they are fitted to each picture.
    const ConnectorCase cases[] = {
        {12, 13, 1, 80, -12}, {12, 11, 2, -80, -12}, {12, 17, 3, 0, 70},  {12, 7, 4, 0, -90},
        {12, 16, 5, -74, 67}, {12, 6, 6, -76, -86},  {12, 18, 7, 76, 66}, {12, 8, 8, 76, -86},
    };
    for (const ConnectorCase& c : cases) {
        engine::Sprite* piece = scene->addConnector(scene->getKeySprite(c.from), scene->getKeySprite(c.to));
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->getResourceName(), "purple_angle" + std::to_string(c.direction) + ".png");
        const engine::Vec2 a = scene->getKeySprite(c.from)->getPosition();
        EXPECT_EQ(piece->getPosition(), engine::Vec2(a.x + c.dx, a.y + c.dy));
    }
    // A key cannot be joined to itself: nothing is returned and nothing is counted, which leaves
    // the eight pieces from above.
    EXPECT_EQ(scene->addConnector(scene->getKeySprite(3), scene->getKeySprite(3)), nullptr);
    EXPECT_EQ(scene->getConnectorCount(), 8u);
    scene->clearConnectors();
    EXPECT_EQ(scene->getConnectorCount(), 0u);
}

TEST_F(GameSceneTracing, ACancelledTouchDropsItsTraceWithoutAVerdict) {
    // The window lost focus mid-trace: the trace goes, no guess is judged, and the next trace is new.
    writeLevel(1, NINE_WORDS);
    GameScene* scene = open(1);
    finishEntry();
    const engine::Vec2 a = keyCentre(12), b = keyCentre(13);
    app.touchDown(a.x, a.y);
    app.step();
    app.touchMove(b.x, b.y);
    app.step();
    // The trace has to exist before the cancel, or the empty path checked below would mean
    // nothing.
    ASSERT_FALSE(scene->getPuzzle().getPath().empty());
    const std::size_t mark = soundMark();
    // Ends the touches as cancelled instead of lifted. A lift would judge the guess and play a
    // sound.
    app.engine().eventDispatcher().cancelAllTouches();
    app.advance(0.2f);
    EXPECT_TRUE(scene->getPuzzle().getPath().empty());
    EXPECT_TRUE(allKeysNeutral(scene));
    EXPECT_EQ(scene->getConnectorCount(), 0u);
    EXPECT_EQ(soundsSince(mark), std::vector<std::string>{});
    // Shows that the cancelled touch does not stay behind as a trace in progress: a whole new word
    // can be traced and counts.
    trace("DOG");
    EXPECT_EQ(foundCount(scene), 1);
}

TEST_F(GameSceneTracing, ATouchOutsideEveryKeyIsNotClaimed) {
    writeLevel(1, NINE_WORDS);
    GameScene* scene = open(1);
    finishEntry();
    const std::size_t mark = soundMark();
    // The board reaches from about y 300 to 1000 here (centre 650, 800 * 0.875 = 700 high), so
    // this point is well below it.
    app.tap(400, 5);
    EXPECT_TRUE(soundsSince(mark).empty());
    EXPECT_TRUE(scene->getPuzzle().getPath().empty());
}

// =====================================================================================================
// Countdown, extra time and time-out
// =====================================================================================================

using GameSceneTimer = PlayFixture;

TEST_F(GameSceneTimer, TimesOutOneTickAfterShowingZero) {
    // A list of one entry: stage 1 gets three seconds.
    settings().setStringForKey("progressionTimeChange", "3");
    writeLevel(1, {"CAT"});
    GameScene* scene = open(1);
    finishEntry();
    EXPECT_TRUE(scene->isTimerRunning());
    // The countdown starts as the entry ends, at 0.9 s, and ticks at 1.9, 2.9, 3.9 and 4.9. The
    // first three show 2, 1 and 0; the fourth is the time-out. The checks are placed about 0.1 s
    // from a tick, on the side they need.
    advanceToSinceEntry(2.0);
    EXPECT_EQ(countdownText(), "0:02");
    advanceToSinceEntry(4.0);
    EXPECT_EQ(countdownText(), "0:00");
    advanceToSinceEntry(4.8);
    EXPECT_EQ(countCalls("trackEventDDNA", "puzzleFailed"), 0u);
    EXPECT_EQ(topOverlay(), nullptr);
    advanceToSinceEntry(5.0);
    EXPECT_EQ(countCalls("trackEventDDNA", "puzzleFailed"), 1u);
    EXPECT_EQ(port.callsOf("trackEventDDNA").back().args[1],
              R"({"puzzleCategory":"fixture","puzzleNumber":1})");
    EXPECT_NE(dynamic_cast<game::TimesUpDialog*>(topOverlay()), nullptr);
    EXPECT_FALSE(scene->isTimerRunning());
    // The time-out tick leaves the clock at zero and does not count below it.
    EXPECT_EQ(countdownText(), "0:00");
}

TEST_F(GameSceneTimer, WhileOnlyTheClockChangesOneFrameIsDrawnEachSecond) {
    // After the entry (and on a first stage 1, the hint), the still board redraws only for its clock.
    struct Case {
        int stage;
        bool helped;
        // With the hint, the longest words have four letters and the demonstration ends at 0.9 + 4
        // * 1.1 = 5.3 s, so 6 s covers whichever word is shown.
        float settle; // seconds after entry until nothing moves but the clock
    };
    const Case cases[] = {
        {1, false, 6.0f}, {1, true, 1.0f}, {2, true, 1.0f}, {3, true, 1.0f}, {6, true, 1.0f}};
    settings().setBoolForKey("video_ad", false);
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + (c.helped ? "" : " with the hint"));
        writeLevel(c.stage, {"CAT", "DOG", "BIRD", "FISH", "LION"});
        open(c.stage, c.helped);
        advanceToSinceEntry(c.settle);
        ASSERT_TRUE(current()->isTimerRunning());
        constexpr int SECONDS = 5;
        // Only the difference counts, as opening the scene and its entry have already drawn many
        // frames.
        const int before = app.renderer().framesDrawn();
        const std::string clockBefore = countdownText();
        app.advance(static_cast<float>(SECONDS));
        // Five seconds hold five ticks, and each changes the text once. One more frame would mean
        // that something else still asks to be redrawn.
        EXPECT_EQ(app.renderer().framesDrawn() - before, SECONDS);
        EXPECT_NE(countdownText(), clockBefore);
    }
}

TEST_F(GameSceneTimer, WithoutVideoOffersATimeOutLeavesThePuzzle) {
    settings().setBoolForKey("video_ad", false);
    settings().setStringForKey("progressionTimeChange", "1");
    writeLevel(1, {"CAT"});
    open(1);
    finishEntry();
    // One second of limit: zero is shown at 1.9 s and the time-out follows at 2.9 s, so 3.1 s is
    // past it.
    advanceToSinceEntry(3.1);
    EXPECT_EQ(countCalls("trackEventDDNA", "puzzleFailed"), 1u);
    EXPECT_EQ(current(), nullptr) << "the stage list replaces the puzzle";
    // Leaving by time-out is reported as an exit too, in addition to the failure.
    ASSERT_EQ(countCalls("engagementWithDecisionPoint", "PuzzleExited"), 1u);
    EXPECT_EQ(port.callsOf("engagementWithDecisionPoint").back().args[1],
              R"({"categoryName":"fixture","puzzleNumber":1})");
}

TEST_F(GameSceneTimer, OnlyStageFiveAndLaterOfferExtraTime) {
    for (int stage : {1, 4, 5, 6}) {
        SCOPED_TRACE(stage);
        writeLevel(stage, {"CAT"});
        GameScene* scene = open(stage);
        finishEntry();
        const bool offered = dynamic_cast<game::ExtraTimeDialog*>(topOverlay()) != nullptr;
        EXPECT_EQ(offered, stage >= 5);
        // The offer holds the countdown back; in the stages without one it starts as soon as the
        // entry ends.
        EXPECT_EQ(scene->isTimerRunning(), stage < 5);
    }
    // The same stage 5 without video offers: no dialog, and the clock runs at once.
    settings().setBoolForKey("video_ad", false);
    writeLevel(5, {"CAT"});
    GameScene* scene = open(5);
    finishEntry();
    EXPECT_EQ(topOverlay(), nullptr);
    EXPECT_TRUE(scene->isTimerRunning());
}

TEST_F(GameSceneTimer, AVideoBeforeStageFiveAddsThirtySeconds) {
    writeLevel(5, {"CAT"});
    GameScene* scene = open(5);
    finishEntry();
    ASSERT_NE(dynamic_cast<game::ExtraTimeDialog*>(topOverlay()), nullptr);
    EXPECT_EQ(countdownText(), "3:30");
    // The reward is tied to the placement the video was asked for, so the request has to come
    // before the success event.
    game::PCWatchRewardVideo("MORE_TIME_BEFORE");
    vgame().sendCustomEvent(game::events::EVENT_REWARD_VIDEO_SUCCESS);
    // Stage 5 has 235 - 25 = 210 seconds of its own, and the video adds 30.
    EXPECT_EQ(scene->getTimeLeft(), 240);
    EXPECT_EQ(countCalls("trackEventDDNA", "moreTimeBeforePuzzle"), 1u);
    EXPECT_EQ(countdownText(), "3:30") << "not redrawn until the first tick";
    EXPECT_FALSE(scene->isTimerRunning());
    app.advance(0.3f); // the offer closes and posts EVENT_START_TIMER
    EXPECT_TRUE(scene->isTimerRunning());
    // The timer began during the 0.3 s before, so exactly one tick falls into this second: 239 is
    // 3:59.
    app.advance(1.0f);
    EXPECT_EQ(countdownText(), "3:59");
}

TEST_F(GameSceneTimer, AVideoAfterATimeOutResumesFromThirtySeconds) {
    settings().setStringForKey("progressionTimeChange", "1");
    writeLevel(1, {"CAT"});
    GameScene* scene = open(1);
    finishEntry();
    advanceToSinceEntry(3.1);
    ASSERT_NE(dynamic_cast<game::TimesUpDialog*>(topOverlay()), nullptr);
    game::PCWatchRewardVideo("MORE_TIME_AFTER");
    vgame().sendCustomEvent(game::events::EVENT_REWARD_VIDEO_SUCCESS);
    // The time-out left zero, so the 30 granted seconds are all there is. The countdown starts
    // again at once, without the start event that the offer before a puzzle waits for.
    EXPECT_EQ(scene->getTimeLeft(), 30);
    EXPECT_TRUE(scene->isTimerRunning());
    EXPECT_EQ(countCalls("trackEventDDNA", "puzzleContinued"), 1u);
    // Just over one tick after the restart.
    app.advance(1.02f);
    EXPECT_EQ(countdownText(), "0:29");
    // Time for the rewarded dialog to close, so the checks below see where the closing leads.
    app.advance(1.0f);
    EXPECT_EQ(current(), scene) << "a rewarded time-out dialog does not leave the puzzle";
    EXPECT_EQ(topOverlay(), nullptr);
}

TEST_F(GameSceneTimer, ANegativeRemoteLimitGivesTheStagesOwnRunningClock) {
    settings().setStringForKey("progressionTimeChange", "-5,12abc,30");
    writeLevel(1, {"CAT"});
    GameScene* scene = open(1);
    finishEntry();
    EXPECT_TRUE(scene->isTimerRunning());
    EXPECT_EQ(countdownText(), "3:50");
}

TEST_F(GameSceneTimer, GrantedTimeOnTheLongestLimitNeverOverflows) {
    // Only the fifth entry matters for stage 5. It is the largest 32-bit value and is cut to the
    // longest countdown.
    settings().setStringForKey("progressionTimeChange", "1,1,1,1,2147483647");
    writeLevel(5, {"CAT"});
    GameScene* scene = open(5);
    finishEntry();
    ASSERT_NE(dynamic_cast<game::ExtraTimeDialog*>(topOverlay()), nullptr);
    game::PCWatchRewardVideo("MORE_TIME_BEFORE");
    vgame().sendCustomEvent(game::events::EVENT_REWARD_VIDEO_SUCCESS);
    // Thirty more seconds on a full clock change nothing: the sum is cut to the same limit.
    EXPECT_EQ(scene->getTimeLeft(), GameScene::MAX_TIME_LEFT);
    app.advance(1.3f);
    EXPECT_TRUE(scene->isTimerRunning());
    // One tick in 1.3 s. It also shows that the clock counts down normally from the limit.
    EXPECT_EQ(scene->getTimeLeft(), GameScene::MAX_TIME_LEFT - 1);
    game::PCWatchRewardVideo("MORE_TIME_AFTER");
    vgame().sendCustomEvent(game::events::EVENT_REWARD_VIDEO_SUCCESS);
    // One second below the limit plus 30 is over it again, so the second kind of reward is cut in
    // the same way.
    EXPECT_EQ(scene->getTimeLeft(), GameScene::MAX_TIME_LEFT);
}

TEST_F(GameSceneTimer, OtherPlacementsGrantNothing) {
    writeLevel(1, {"CAT"});
    GameScene* scene = open(1);
    finishEntry();
    // Stores a placement the scene does not know, so the success event arrives but matches no
    // reward.
    settings().setStringForKey("reward_placement", "SOMETHING_ELSE");
    vgame().sendCustomEvent(game::events::EVENT_REWARD_VIDEO_SUCCESS);
    // Still the full 230: nothing was added, and the first tick is a second after the entry.
    EXPECT_EQ(scene->getTimeLeft(), 230);
}

// =====================================================================================================
// Completion
// =====================================================================================================

using GameSceneCompletion = PlayFixture;

TEST_F(GameSceneCompletion, TheLastWordCompletesAndReportsInOrder) {
    writeLevel(1, {"CAT", "DOG"});
    GameScene* scene = open(1);
    finishEntry();
    trace("CAT");
    EXPECT_FALSE(scene->isPuzzleCompleted());
    // The first word's colours end before the log is cleared, so what follows belongs to the last
    // word alone.
    app.advance(0.8f);
    port.clear();
    const std::size_t mark = soundMark();
    trace("DOG");
    EXPECT_TRUE(scene->isPuzzleCompleted());
    EXPECT_FALSE(scene->isTimerRunning());
    // The completion sound comes with the word itself; only the reports and the dialog wait.
    const auto sounds = soundsSince(mark);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "sounds/PuzzleComplete.mp3"), sounds.end());
    EXPECT_TRUE(port.calls().empty()) << "the report waits half a second";
    app.advance(0.45f);
    EXPECT_TRUE(port.calls().empty()) << "reported before half a second passed";
    app.advance(0.05f);
    const auto calls = port.calls();
    // Gives the position of the first call with this method and first argument, or -1 when there
    // is none.
    auto at = [&](const std::string& method, const std::string& first) {
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].method == method && !calls[i].args.empty() && calls[i].args[0] == first)
                return int(i);
        return -1;
    };
    const int levelEnd = at("trackEvent", "Level End");
    const int dialogShown = at("completeAchievement", "7"); // reported by the dialog's set-up
    const int threeMinutes = at("completeAchievement", "6");
    const int completed = at("trackEventDDNA", "puzzleCompleted");
    const int engagement = at("engagementWithDecisionPoint", "PuzzleComplete");
    // Only the first position needs a check of its own. The others must each be larger than the
    // one before, so a missing report, at -1, breaks the chain.
    ASSERT_GE(levelEnd, 0);
    EXPECT_EQ(calls[levelEnd].args[1], R"({"CATEGORY":"fixture"})");
    EXPECT_LT(levelEnd, dialogShown);
    EXPECT_LT(dialogShown, threeMinutes);
    EXPECT_LT(threeMinutes, completed);
    EXPECT_LT(completed, engagement);
    EXPECT_EQ(calls[completed].args[1], R"({"puzzleCategory":"fixture","puzzleNumber":1})");
    EXPECT_EQ(calls[engagement].args[1], R"({"categoryName":"fixture","puzzleNumber":1})");
    EXPECT_NE(dynamic_cast<game::StageCompletedDialog*>(topOverlay()), nullptr);
    EXPECT_EQ(vgame().getPosition(play_test::CATEGORY), 1);
}

TEST_F(GameSceneCompletion, CompletingWhileZeroIsShownIsNoTimeOut) {
    // Two seconds: 1 is shown at 1.9 s, 0 at 2.9 s, and the time-out would come at 3.9 s. The
    // trace falls between the last two.
    settings().setStringForKey("progressionTimeChange", "2");
    writeLevel(1, {"CAT"});
    GameScene* scene = open(1);
    finishEntry();
    advanceToSinceEntry(3.0);
    ASSERT_EQ(countdownText(), "0:00");
    trace("CAT");
    ASSERT_LT(app.engine().getTotalTime() - enteredAt, 3.85) << "traced before the next tick";
    EXPECT_TRUE(scene->isPuzzleCompleted());
    // Runs well past the tick that would have been the time-out.
    app.advance(3.0f);
    EXPECT_EQ(countCalls("trackEventDDNA", "puzzleFailed"), 0u);
    EXPECT_NE(dynamic_cast<game::StageCompletedDialog*>(topOverlay()), nullptr);
    // Starting the countdown again after completion and letting it run out reports nothing either.
    scene->startTimer();
    // With zero left, the first tick after the restart would be a time-out; two seconds are enough
    // for it.
    app.advance(2.0f);
    EXPECT_EQ(countCalls("trackEventDDNA", "puzzleFailed"), 0u);
}

TEST_F(GameSceneCompletion, ARewardedVideoAfterCompletionNeverReportsAFailure) {
    // A video granted after the puzzle is solved (the player watched one from the completed dialog's
    // offer) starts the countdown again; when it runs out the solved puzzle is no time-out.
    settings().setStringForKey("progressionTimeChange", "5");
    writeLevel(1, {"CAT"});
    GameScene* scene = open(1);
    finishEntry();
    trace("CAT");
    ASSERT_TRUE(scene->isPuzzleCompleted());
    // The restarted countdown therefore runs on the remaining seconds plus the granted 30.
    ASSERT_GT(scene->getTimeLeft(), 0);
    app.advance(0.6f);
    ASSERT_NE(dynamic_cast<game::StageCompletedDialog*>(topOverlay()), nullptr);
    // The placement a video was asked for earlier stays stored; the platform reports its success late.
    game::PCWatchRewardVideo("MORE_TIME_AFTER");
    // Goes through the platform's handler instead of sending the event directly, as a late answer
    // would.
    game::handleRewardVideoSucces();
    EXPECT_TRUE(scene->isTimerRunning()) << "the video reschedules the countdown";
    // At most 5 + 30 seconds are on the clock, so 45 s let it run out with room to spare.
    app.advance(45.0f);
    EXPECT_FALSE(scene->isTimerRunning());
    EXPECT_EQ(countCalls("trackEventDDNA", "puzzleFailed"), 0u);
    EXPECT_EQ(dynamic_cast<game::TimesUpDialog*>(topOverlay()), nullptr);
}

struct ThreeMinuteCase {
    float foundAfter; // seconds after loading when the trace begins
    bool granted;
};

TEST_F(GameSceneCompletion, AchievementSixOnlyWithinThreeMinutesOfLoading) {
    // Ten minutes, so that the countdown does not run out before the late case at 181 s.
    settings().setStringForKey("progressionTimeChange", "600");
    writeLevel(1, {"CAT"});
    // The limit is 180 s from loading. The first trace ends by 179.1 s, and even the completion
    // step half a second later stays below it; the second begins after it.
    for (const ThreeMinuteCase& c : {ThreeMinuteCase{178.6f, true}, ThreeMinuteCase{181.0f, false}}) {
        SCOPED_TRACE(c.foundAfter);
        port.clear();
        GameScene* scene = open(1);
        // Measured from loading, not from the end of the entry, so the entry's time counts towards
        // the three minutes.
        const double target = loadedAt + c.foundAfter;
        app.advance(static_cast<float>(target - app.engine().getTotalTime()));
        trace("CAT");
        // Keeps the trace itself short: a slow one could carry the first case over the limit.
        EXPECT_LT(app.engine().getTotalTime() - loadedAt, c.foundAfter + 0.5);
        EXPECT_TRUE(scene->isPuzzleCompleted());
        app.advance(0.6f);
        EXPECT_EQ(countCalls("completeAchievement", "6"), c.granted ? 1u : 0u);
        EXPECT_EQ(countCalls("trackEventDDNA", "puzzleCompleted"), 1u);
    }
}

struct ProgressCase {
    // Progress before the puzzle, the stage solved, and the progress expected after it.
    int stored;
    int stage;
    int expected;
};

TEST_F(GameSceneCompletion, ProgressIsOnlyRaised) {
    settings().setBoolForKey("video_ad", false); // stage 8 would open with the extra-time offer
    // Ascending, since a save never lowers the progress already on disk.
    for (const ProgressCase& c : {ProgressCase{0, 1, 1}, ProgressCase{7, 3, 7}, ProgressCase{7, 8, 8}}) {
        SCOPED_TRACE(c.stage);
        // Written straight to the store, so each case starts from its own value.
        settings().setIntegerForKey("fixture_pos", c.stored);
        writeLevel(c.stage, {"CAT"});
        open(c.stage);
        finishEntry();
        trace("CAT");
        app.advance(0.6f);
        EXPECT_EQ(vgame().getPosition(play_test::CATEGORY), c.expected);
    }
}

// =====================================================================================================
// Hint demonstration
// =====================================================================================================

using GameSceneHint = PlayFixture;

// Every path of `word` over the letters, as key lists; the first in ascending order is what the hand
// must follow.
void allPaths(const std::string& word, const std::vector<std::string>& letters, std::vector<int>& path,
              std::vector<std::vector<int>>& out) {
    // A full path is copied out, as the caller's `path` goes on changing while the search backs
    // up.
    if (path.size() == word.size()) {
        out.push_back(path);
        return;
    }
    // Tries the keys in ascending order, skipping those with another letter, already used, or not
    // next to the last one. `path` has to be empty at the first call.
    for (int k = 0; k < 25; ++k) {
        if (letters[k] != word.substr(path.size(), 1)) continue;
        if (std::find(path.begin(), path.end(), k) != path.end()) continue;
        if (!path.empty() && !game::GameUtils::isBondValid(path.back(), k)) continue;
        path.push_back(k);
        allPaths(word, letters, path, out);
        // Takes the key off again, so the next candidate starts from the same path.
        path.pop_back();
    }
}

TEST_F(GameSceneHint, TheHandTracesAFiveLetterWordAndFinishesAtFivePointFive) {
    writeLevel(1, {"BIRDS"});
    // `false` marks the player as not yet helped, which is what brings up the demonstration.
    GameScene* scene = open(1, false);
    std::vector<std::vector<int>> paths;
    std::vector<int> scratch;
    allPaths("BIRDS", displayedLetters(), scratch, paths);
    ASSERT_GE(paths.size(), 2u) << "the fixture word lies on the board more than one way";
    // Lists of keys compare from the first key on, so the smallest is the one a search in
    // ascending order finds first.
    const std::vector<int> expected = *std::min_element(paths.begin(), paths.end());
    const std::size_t mark = soundMark();

    // Just after the entry ends at 0.9 s. The hand is there, but no key is lit yet.
    advanceToSinceEntry(0.95);
    ASSERT_TRUE(scene->isHintActive());
    EXPECT_EQ(scene->getPuzzle().getHintPath(), expected);
    engine::Sprite* hand = scene->getHandSprite();
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getPosition(), scene->getKeySprite(expected[0])->getPosition());
    // The hand is placed by the middle of its top edge, so that point, not the picture's centre,
    // lies on the key.
    EXPECT_EQ(hand->getAnchorPoint(), engine::Vec2(0.5f, 1.0f));
    EXPECT_EQ(hand->getLocalZOrder(), 20);
    EXPECT_LT(hand->getScale(), 1.0f);
    EXPECT_EQ(scene->getPuzzle().getSelection(), "");
    EXPECT_TRUE(scene->getWordFound()[0]) << "the demonstrated word counts as found at once";

    // 0.4 s: the first key lights up in colour slot 0.
    advanceToSinceEntry(0.9 + 0.45);
    EXPECT_FLOAT_EQ(hand->getScale(), 1.0f);
    EXPECT_EQ(scene->getPuzzle().getSelection(), "B");
    EXPECT_EQ(scene->getKeySprite(expected[0])->getColor(), VGame::COLORS_3B[0]);
    EXPECT_EQ(scene->getKeyLabel(expected[0])->getColor(), WHITE);

    // Key i + 1 is reached (i + 1) * 1.1 + 0.8 s after the start.
    for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
        // For i = 0 the hand leaves at 0.9 + 1.1 = 2.0 s and arrives at 2.8 s. It is looked at
        // once on the way, at 2.4 s, and once just after arriving, at 2.85 s.
        SCOPED_TRACE(i);
        const double leave = 0.9 + (i + 1) * 1.1;
        advanceToSinceEntry(leave + 0.4);
        EXPECT_NE(hand->getPosition(), scene->getKeySprite(expected[i + 1])->getPosition()) << "still moving";
        advanceToSinceEntry(leave + 0.85);
        EXPECT_EQ(hand->getPosition(), scene->getKeySprite(expected[i + 1])->getPosition());
        EXPECT_EQ(scene->getPuzzle().getSelection(), std::string("BIRDS").substr(0, i + 2));
        EXPECT_EQ(scene->getKeySprite(expected[i + 1])->getColor(), VGame::COLORS_3B[0]);
        EXPECT_EQ(scene->getConnectorCount(), i + 1);
        // The player's time does not start while the hand is still showing the word.
        EXPECT_FALSE(scene->isTimerRunning());
    }
    // Five letters at 1.1 s each make 5.5 s. The checks at 5.45 and 5.55 enclose that moment.
    advanceToSinceEntry(0.9 + 5.45);
    EXPECT_TRUE(scene->isHintActive());
    // The hint counts as given only when it has run to its end, so leaving earlier would not use
    // it up.
    EXPECT_FALSE(vgame().isHelped());
    EXPECT_EQ(countdownText(), "3:50");

    advanceToSinceEntry(0.9 + 5.55);
    EXPECT_FALSE(scene->isHintActive());
    EXPECT_EQ(scene->getHandSprite(), nullptr);
    EXPECT_EQ(app.find("hand"), nullptr);
    EXPECT_EQ(scene->getConnectorCount(), 0u);
    EXPECT_TRUE(vgame().isHelped());
    EXPECT_TRUE(scene->isTimerRunning());
    // The demonstrated word used up colour 0 and the first sound, just as a word found by the
    // player does.
    EXPECT_EQ(scene->getColorIndex(), 1);
    ASSERT_EQ(scene->getWordBackgrounds().size(), 1u);
    EXPECT_EQ(scene->getWordBackgrounds()[0]->getColor(), VGame::COLORS_3B[0]);
    EXPECT_EQ(scene->getSelectionLabel()->getString(), "B I R D S");
    EXPECT_EQ(soundsSince(mark),
              (std::vector<std::string>{"sounds/NewGuess.mp3", "sounds/GuessTick.mp3", "sounds/GuessTick.mp3",
                                        "sounds/GuessTick.mp3", "sounds/GuessTick.mp3",
                                        "sounds/Guess_Correct_1.mp3"}));
    app.advance(1.0f);
    EXPECT_TRUE(allKeysNeutral(scene));
    // The countdown began when the demonstration ended, about a second ago, so one tick has
    // passed.
    EXPECT_EQ(countdownText(), "3:49");
}

TEST_F(GameSceneHint, ThePlayerCannotTraceDuringTheHintAndFindsTheOtherWordInSlotOne) {
    writeLevel(1, {"CAT", "DOG"});
    GameScene* scene = open(1, false);
    advanceToSinceEntry(2.0);
    ASSERT_TRUE(scene->isHintActive());
    // The demonstration may take either word, as their order varies. The word already marked as
    // found is the one being shown.
    const int shown = scene->getWordFound()[0] ? 0 : 1;
    const std::string demonstrated = scene->getWordsToFind()[shown];
    const std::string other = scene->getWordsToFind()[1 - shown];
    const std::size_t mark = soundMark();
    const std::vector<int> keys = pathOf(other);
    traceKeys(keys);
    EXPECT_EQ(soundsSince(mark).size(), 0u) << "the touch was not claimed";
    EXPECT_FALSE(scene->getWordFound()[1 - shown]);

    // Both words have three letters, so the demonstration ends at 0.9 + 3.3 = 4.2 s whichever is
    // shown.
    advanceToSinceEntry(0.9 + 3 * 1.1 + 0.1);
    ASSERT_FALSE(scene->isHintActive());
    app.advance(0.8f);
    // The demonstrated word is already found: tracing it is a miss.
    std::size_t before = soundMark();
    trace(demonstrated);
    EXPECT_EQ(soundsSince(before).back(), "sounds/Guess_Wrong.mp3");
    before = soundMark();
    trace(other);
    const auto sounds = soundsSince(before);
    ASSERT_GE(sounds.size(), 2u);
    // The last word plays two sounds: its own, number 2 because the demonstration took number 1,
    // and then the completion.
    EXPECT_EQ(sounds[sounds.size() - 2], "sounds/Guess_Correct_2.mp3");
    EXPECT_EQ(sounds.back(), "sounds/PuzzleComplete.mp3");
    ASSERT_EQ(scene->getWordBackgrounds().size(), 2u);
    EXPECT_EQ(scene->getWordBackgrounds()[1]->getColor(), VGame::COLORS_3B[1]);
    EXPECT_TRUE(scene->isPuzzleCompleted());
}

TEST_F(GameSceneHint, TheSecondPuzzleShowsNoHand) {
    writeLevel(1, {"CAT"});
    writeLevel(2, {"DOG"});
    open(1, false);
    // CAT's demonstration ends at 4.2 s; the wait goes just past that.
    advanceToSinceEntry(0.9 + 3.3 + 0.2);
    ASSERT_TRUE(vgame().isHelped());
    // `std::nullopt` sets nothing for the second puzzle, so what decides is the flag left by the
    // first demonstration.
    GameScene* second = open(2, std::nullopt);
    advanceToSinceEntry(1.5);
    EXPECT_FALSE(second->isHintActive());
    EXPECT_EQ(second->getHandSprite(), nullptr);
    EXPECT_TRUE(second->isTimerRunning());
}

struct HintFault {
    const char* name;
    std::vector<std::string> words;
};

TEST_F(GameSceneHint, NothingToFindPassesTheStageAndKeepsTheHintForLater) {
    const HintFault cases[] = {{"no words", {}}, {"word not on the board", {"QQZZ"}}};
    // The first stage counts as passed once its message is shown, so the second case uses the next
    // one.
    int stage = 1;
    for (const HintFault& c : cases) {
        SCOPED_TRACE(c.name);
        writeLevel(stage, c.words);
        open(stage, false);
        finishEntry();
        ASSERT_NE(current(), nullptr);
        EXPECT_NE(dynamic_cast<game::UnplayableStageDialog*>(topOverlay()), nullptr); // the message, no hint
        // The flag stays unset, so the first stage that can be played still shows the hand.
        EXPECT_FALSE(vgame().isHelped());
        app.backKey();
        app.advance(0.5f);
        EXPECT_EQ(current(), nullptr); // on to the stage selection
        EXPECT_FALSE(vgame().isHelped());
        ++stage;
    }
}

// =====================================================================================================
// Entry animation, buttons, back key and custom events
// =====================================================================================================

using GameSceneEvents = PlayFixture;

TEST_F(GameSceneEvents, WordSlotsEnterRightColumnFirst) {
    writeLevel(1, {"CAT", "DOG", "BIRD", "FISH"});
    GameScene* scene = open(1);
    // The visible slots in ascending order, read anew at each moment of the entry.
    auto visible = [&] {
        std::vector<int> shown;
        for (int n = 0; n < 9; ++n)
            if (scene->getWordLabel(n)->isVisible()) shown.push_back(n);
        return shown;
    };
    app.step();
    // Four words leave one slot in the right column (2), one in the middle (1) and two in the left
    // (0 and 3), and the columns come in that order.
    EXPECT_EQ(visible(), (std::vector<int>{2}));
    advanceToSinceEntry(0.25);
    EXPECT_EQ(visible(), (std::vector<int>{1, 2}));
    advanceToSinceEntry(0.45);
    EXPECT_EQ(visible(), (std::vector<int>{0, 1, 2, 3}));
    advanceToSinceEntry(1.0);
    EXPECT_EQ(visible(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(scene->getWordLabel(0)->getPosition(), engine::Vec2(125, 155));
    EXPECT_EQ(scene->getWordLabel(3)->getPosition(), engine::Vec2(125, 100));
}

TEST_F(GameSceneEvents, KeysSlideInAndLettersGrowDuringTheEntry) {
    writeLevel(1, NINE_WORDS);
    GameScene* scene = open(1);
    app.step();
    // Key 4 is the bottom right key and key 0 the bottom left one, so after one frame the first is
    // on its way and the second still waits.
    EXPECT_TRUE(scene->getKeySprite(4)->isVisible()) << "the right column enters first";
    EXPECT_FALSE(scene->getKeySprite(0)->isVisible());
    advanceToSinceEntry(0.9);
    for (int k = 0; k < 25; ++k) {
        EXPECT_TRUE(scene->getKeySprite(k)->isVisible());
        // The resting places: column and row times 160, plus 80 to reach the key's middle. Key 12
        // stands at (400, 400).
        EXPECT_EQ(scene->getKeySprite(k)->getPosition(),
                  engine::Vec2((k % 5) * 160 + 80, (k / 5) * 160 + 80));
        EXPECT_FLOAT_EQ(scene->getKeyLabel(k)->getScale(), 1.0f);
    }
}

TEST_F(GameSceneEvents, InputWaitsForTheEntryAnimation) {
    writeLevel(1, NINE_WORDS);
    GameScene* scene = open(1);
    advanceToSinceEntry(0.5);
    ASSERT_TRUE(scene->isEntryAnimating());
    std::size_t mark = soundMark();
    app.drag({keyCentre(0), keyCentre(1)}, 70);
    EXPECT_TRUE(soundsSince(mark).empty());
    // The back key is dropped too, not kept for later: no dialog opens when the entry ends.
    app.backKey();
    EXPECT_EQ(topOverlay(), nullptr);
    vgame().sendCustomEvent(game::events::EVENT_NEXT_STAGE);
    app.step();
    EXPECT_EQ(current(), scene) << "gated events are dropped";
    // The entry ends at 0.9 s; the two checks enclose that moment.
    advanceToSinceEntry(0.88);
    EXPECT_TRUE(scene->isEntryAnimating());
    advanceToSinceEntry(0.92);
    EXPECT_FALSE(scene->isEntryAnimating());
    // The same kinds of input again, now that the entry is over: this time the touch starts a
    // guess and the back key opens the dialog.
    mark = soundMark();
    const engine::Vec2 p = keyCentre(0);
    app.tap(p.x, p.y);
    EXPECT_EQ(soundsSince(mark).front(), "sounds/NewGuess.mp3");
    app.backKey();
    EXPECT_NE(dynamic_cast<game::ExitPuzzleDialog*>(topOverlay()), nullptr);
}

TEST_F(GameSceneEvents, TheBackKeyOnTheExitDialogLeavesThePuzzle) {
    writeLevel(1, {"CAT"});
    open(1);
    finishEntry();
    app.backKey();
    ASSERT_NE(dynamic_cast<game::ExitPuzzleDialog*>(topOverlay()), nullptr);
    // Lets the dialog finish opening, so that the second back key goes to it.
    app.advance(0.4f);
    port.clear();
    app.backKey();
    app.advance(0.4f);
    EXPECT_EQ(current(), nullptr);
    ASSERT_EQ(countCalls("engagementWithDecisionPoint", "PuzzleExited"), 1u);
    EXPECT_EQ(port.callsOf("engagementWithDecisionPoint")[0].args,
              (std::vector<std::string>{"PuzzleExited", R"({"categoryName":"fixture","puzzleNumber":1})"}));
}

TEST_F(GameSceneEvents, TheBackButtonOpensTheExitDialog) {
    writeLevel(1, {"CAT"});
    open(1);
    finishEntry();
    app.tapNode(app.find(GameScene::BACK_BUTTON_NAME));
    EXPECT_NE(dynamic_cast<game::ExitPuzzleDialog*>(topOverlay()), nullptr);
}

TEST_F(GameSceneEvents, TheMenuButtonOpensTheSideMenuAndTheBackKeyClosesIt) {
    writeLevel(1, {"CAT"});
    GameScene* scene = open(1);
    finishEntry();
    app.tapNode(app.find(GameScene::MENU_BUTTON_NAME));
    app.advance(0.2f);
    EXPECT_EQ(topOverlay(), nullptr) << "the menu opens 0.25 s after the click";
    app.advance(0.2f);
    ASSERT_NE(dynamic_cast<game::SideMenu*>(topOverlay()), nullptr);
    // The bars of the menu button are three separate sprites, found by the start of their picture
    // name. They are hidden while the open menu takes their place.
    int hiddenBars = 0;
    for (const auto& child : scene->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
        if (sprite && sprite->getResourceName().rfind("close-menu-tile-", 0) == 0 && !sprite->isVisible())
            ++hiddenBars;
    }
    EXPECT_EQ(hiddenBars, 3);
    app.backKey();
    // Time for the menu to slide out and for the bars to return to their place.
    app.advance(1.5f);
    EXPECT_EQ(topOverlay(), nullptr);
    for (const auto& child : scene->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
        if (sprite && sprite->getResourceName().rfind("close-menu-tile-", 0) == 0) {
            EXPECT_TRUE(sprite->isVisible());
            EXPECT_NEAR(sprite->getPositionX(), 690, 0.01);
        }
    }
}

TEST_F(GameSceneEvents, NextStageOpensTheFollowingStageOfTheCategory) {
    writeLevel(7, {"CAT"});
    writeLevel(8, {"DOG", "BIRD"});
    open(7);
    finishEntry();
    vgame().sendCustomEvent(game::events::EVENT_NEXT_STAGE);
    app.step();
    GameScene* next = current();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getStage(), 8);
    EXPECT_EQ(next->getCategoryName(), play_test::CATEGORY);
    EXPECT_EQ(next->getWordsToFind().size(), 2u);
    // The next stage is a scene of its own and begins with its own entry.
    EXPECT_TRUE(next->isEntryAnimating());
}

TEST_F(GameSceneEvents, LeavingEventsReplaceThePuzzle) {
    for (const char* event :
         {game::events::EVENT_SHOW_STAGES, game::events::EVENT_EXIT_GAME, game::events::EVENT_GO_HOME}) {
        SCOPED_TRACE(event);
        writeLevel(1, {"CAT"});
        open(1);
        finishEntry();
        port.clear();
        vgame().sendCustomEvent(event);
        app.advance(0.5f);
        EXPECT_EQ(current(), nullptr);
        // Only the exit event is reported as leaving the puzzle. The names are compared as
        // strings, since comparing the pointers would not compare the text.
        EXPECT_EQ(countCalls("engagementWithDecisionPoint", "PuzzleExited"),
                  std::string(event) == game::events::EVENT_EXIT_GAME ? 1u : 0u);
        // Back on a play scene for the next case.
        writeLevel(1, {"CAT"});
    }
}

TEST_F(GameSceneEvents, LeavingEventsAskTheNavigatorForTheirScene) {
    using Call = testing_support::RecordingNavigator::Call;
    // Going home carries a transition; the others name the category and replace the scene. From
    // stage 3 the next stage is "4".
    const struct {
        const char* event;
        Call call;
    } cases[] = {
        {game::events::EVENT_GO_HOME, {"showHome", {"slideInFromLeft 0.2"}}},
        {game::events::EVENT_NEXT_STAGE, {"playStage", {play_test::CATEGORY, "4", "replace"}}},
        {game::events::EVENT_SHOW_STAGES, {"showStages", {play_test::CATEGORY, "replace"}}},
        {game::events::EVENT_EXIT_GAME, {"showStages", {play_test::CATEGORY, "replace"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        writeLevel(3, {"CAT"});
        open(3);
        finishEntry();
        // Made after the scene has opened and anew for each case, so it records only what this one
        // event asks for.
        testing_support::RecordingNavigator navigator;
        vgame().sendCustomEvent(c.event);
        EXPECT_EQ(navigator.calls(), std::vector<Call>{c.call});
    }
}

TEST_F(GameSceneEvents, AMessagePopupIsShownEvenDuringTheEntryAnimation) {
    writeLevel(1, {"CAT"});
    GameScene* scene = open(1);
    advanceToSinceEntry(0.3);
    ASSERT_TRUE(scene->isEntryAnimating());
    // Unlike the next-stage event, this one is not held back by the entry.
    vgame().sendCustomEvent(game::events::EVENT_SHOW_MESSAGE_POPUP);
    EXPECT_NE(dynamic_cast<game::VMessagePopup*>(topOverlay()), nullptr);
}

TEST_F(GameSceneEvents, LeavingTheScreenRemovesItsListeners) {
    writeLevel(1, {"CAT"});
    // Holds on to the scene after it has been replaced, so that its state can still be read below.
    engine::RefPtr<GameScene> old = open(1);
    finishEntry();
    // Stopped by hand first: a running timer later on could then only come from the start event.
    old->stopTimer();
    vgame().sendCustomEvent(game::events::EVENT_SHOW_STAGES);
    app.advance(0.2f);
    ASSERT_EQ(current(), nullptr);
    // The old scene hears nothing any more: no countdown restarts, no next stage opens.
    vgame().sendCustomEvent(game::events::EVENT_START_TIMER);
    EXPECT_FALSE(old->isTimerRunning());
    vgame().sendCustomEvent(game::events::EVENT_NEXT_STAGE);
    app.step();
    // Had the old scene still been listening, it would have opened stage 2 here.
    EXPECT_EQ(current(), nullptr);
}

} // namespace
