// The puzzle's rules without a scene: time limits and their tuning text, words, the trace (extend, step
// back, match forwards or backwards) and the hint's path.
#include "game/play/PuzzleModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::LetterMatrix;
using game::PuzzleModel;

// Rows bottom to top as they read on screen from the bottom; key k = row * 5 + column.
PuzzleModel puzzleOf(const std::vector<std::string>& cells, const std::vector<std::string>& words = {}) {
    PuzzleModel puzzle;
    puzzle.setLetters(game::BoardModel::fromCells(cells));
    for (const std::string& word : words)
        puzzle.addWord(word);
    return puzzle;
}

// C A T . .      keys 0..4
// . O G . .      keys 5..9
// . D . . .      keys 10..14
// ...
const std::vector<std::string> BOARD = {"C", "A", "T", "X", "X", "X", "O", "G", "X", "X", "X", "D", "X",
                                        "X", "X", "X", "X", "X", "X", "X", "X", "X", "X", "X", "Ä"};

TEST(PuzzleTimeLimits, DefaultsFallBySecondsAStage) {
    const PuzzleModel puzzle;
    EXPECT_EQ(puzzle.getTimeLimits().front(), 230);
    EXPECT_EQ(puzzle.getTimeLimits()[1], 225);
    EXPECT_EQ(puzzle.getTimeLimits().back(), 230 - 5 * 24);
}

TEST(PuzzleTimeLimits, TheTuningTextReplacesTheFirstLimitsInOrder) {
    struct Case {
        const char* text;
        std::vector<int> firstThree;
        std::size_t faults; // limits refused or cut
    };
    const Case cases[] = {
        {"", {230, 225, 220}, 0},
        {"100,90", {100, 90, 220}, 0},
        {"100 , 90", {100, 225, 220}, 0}, // reading stops at the text that is not an integer
        {"abc,100", {230, 225, 220}, 0},
        {"7,x,5", {7, 225, 220}, 0},
        // A limit below one second would give a clock that never runs: the stage keeps its own.
        {"-3,0,1", {230, 225, 1}, 2},
        // Past the longest countdown (and past an int) the limit is cut.
        {"99999999999,360001,360000", {PuzzleModel::MAX_TIME_LEFT, PuzzleModel::MAX_TIME_LEFT, 360000}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PuzzleModel puzzle;
        EXPECT_EQ(puzzle.applyTimeLimitText(c.text).size(), c.faults);
        EXPECT_EQ(std::vector<int>(puzzle.getTimeLimits().begin(), puzzle.getTimeLimits().begin() + 3),
                  c.firstThree);
    }
}

TEST(PuzzleTimeLimits, MoreValuesThanStagesFillTheTableOnly) {
    std::string text;
    for (int i = 1; i <= 30; ++i)
        text += std::to_string(i) + ",";
    PuzzleModel puzzle;
    puzzle.applyTimeLimitText(text);
    EXPECT_EQ(puzzle.getTimeLimits().front(), 1);
    EXPECT_EQ(puzzle.getTimeLimits().back(), 25);
}

TEST(PuzzleTimeLimits, StagesOutsideTheTableBorrowTheNearestLimit) {
    PuzzleModel puzzle;
    puzzle.applyTimeLimitText("50,40");
    const std::pair<int, int> cases[] = {{1, 50}, {2, 40}, {3, 220}, {25, 110}, {26, 110}, {0, 50}, {-4, 50}};
    for (const auto& [stage, seconds] : cases)
        EXPECT_EQ(puzzle.timeLimitFor(stage), seconds) << "stage " << stage;
}

TEST(PuzzleTimeLimits, GrantedTimeAddsThirtySecondsUpToTheLongestCountdown) {
    constexpr int MAX = PuzzleModel::MAX_TIME_LEFT;
    const struct {
        int timeLeft;
        int after;
    } cases[] = {{0, 30}, {12, 42}, {MAX - 31, MAX - 1}, {MAX - 30, MAX}, {MAX - 1, MAX}, {MAX, MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(PuzzleModel::addedTime(c.timeLeft), c.after) << c.timeLeft;
    EXPECT_EQ(PuzzleModel::EXTRA_TIME, 30);
}

TEST(PuzzleWords, SpacesAreLeftOutAndSlotsAreLimited) {
    PuzzleModel puzzle;
    EXPECT_EQ(puzzle.addWord("ICE CREAM"), "ICECREAM");
    EXPECT_EQ(puzzle.addWord("   "), "");
    for (int i = 1; i < 9; ++i)
        EXPECT_EQ(puzzle.addWord("W" + std::to_string(i)), "W" + std::to_string(i));
    EXPECT_EQ(puzzle.addWord("TENTH"), "");
    EXPECT_EQ(puzzle.getWords().size(), PuzzleModel::MAX_WORDS);
    EXPECT_EQ(puzzle.getFound(), std::vector<bool>(PuzzleModel::MAX_WORDS, false));
    EXPECT_FALSE(puzzle.allFound());
}

TEST(PuzzleTrace, StatusOfEachKeyAgainstTheTrace) {
    PuzzleModel puzzle = puzzleOf(BOARD);
    EXPECT_EQ(puzzle.statusOf(1), PuzzleModel::IGNORE) << "no trace yet";
    puzzle.startTrace(6);
    puzzle.traceOver(7);
    puzzle.traceOver(2); // path 6 -> 7 -> 2
    const std::pair<int, int> cases[] = {
        {2, PuzzleModel::IGNORE},    // the end itself
        {7, PuzzleModel::STEP_BACK}, // the key before the end
        {6, PuzzleModel::IGNORE},    // further back on the path
        {1, PuzzleModel::EXTEND},    // bonded to the end, not on the path
        {3, PuzzleModel::EXTEND},    // bonded to the end
        {8, PuzzleModel::EXTEND},    // diagonal
        {12, PuzzleModel::IGNORE},   // two rows away
        {4, PuzzleModel::IGNORE},    // two columns away
    };
    for (const auto& [key, status] : cases)
        EXPECT_EQ(puzzle.statusOf(key), status) << "key " << key;
}

TEST(PuzzleTrace, ExtendingAndSteppingBackKeepTheSelectionInStep) {
    PuzzleModel puzzle = puzzleOf(BOARD, {"CAT"});
    puzzle.startTrace(0);
    EXPECT_EQ(puzzle.getSelection(), "C");
    EXPECT_EQ(puzzle.traceOver(1), PuzzleModel::EXTEND);
    EXPECT_EQ(puzzle.traceOver(2), PuzzleModel::EXTEND);
    EXPECT_EQ(puzzle.getSelection(), "CAT");
    EXPECT_EQ(puzzle.traceOver(0), PuzzleModel::IGNORE); // not bonded to T, and on the path
    EXPECT_EQ(puzzle.traceOver(1), PuzzleModel::STEP_BACK);
    EXPECT_EQ(puzzle.getPath(), (std::vector<int>{0, 1}));
    EXPECT_EQ(puzzle.getSelection(), "CA");
    EXPECT_EQ(puzzle.traceOver(22), PuzzleModel::IGNORE);
    EXPECT_EQ(puzzle.getSelection(), "CA");
}

TEST(PuzzleTrace, SteppingBackOffAWideLetterTakesItsBytes) {
    PuzzleModel puzzle = puzzleOf(BOARD);
    puzzle.startTrace(18);
    puzzle.traceOver(24);
    EXPECT_EQ(puzzle.getSelection(), "XÄ");
    puzzle.traceOver(18);
    EXPECT_EQ(puzzle.getSelection(), "X");
}

TEST(PuzzleTrace, AWordMatchesForwardsOrBackwardsOnceOnly) {
    struct Case {
        std::vector<int> keys;
        int match;
    };
    const Case cases[] = {
        {{0, 1, 2}, 0},  // CAT
        {{2, 1, 0}, 0},  // TAC spells CAT backwards
        {{11, 6, 7}, 1}, // DOG
        {{7, 6, 11}, 1}, // GOD backwards
        {{0, 1}, -1},    // a part of a word
        {{0, 6, 7}, -1}, // COG is not a word
    };
    for (const Case& c : cases) {
        PuzzleModel puzzle = puzzleOf(BOARD, {"CAT", "DOG"});
        puzzle.startTrace(c.keys.front());
        for (std::size_t i = 1; i < c.keys.size(); ++i)
            puzzle.traceOver(c.keys[i]);
        SCOPED_TRACE(puzzle.getSelection());
        EXPECT_EQ(puzzle.matchingWord(), c.match);
        const std::string selection = puzzle.getSelection();
        EXPECT_EQ(puzzle.finishTrace(), c.match);
        if (c.match >= 0) {
            EXPECT_TRUE(puzzle.isFound(c.match));
            EXPECT_TRUE(puzzle.getPath().empty());
            EXPECT_EQ(puzzle.getSelection(), selection) << "the found word stays on display";
            EXPECT_EQ(puzzle.matchingWord(), -1) << "a found word is not found twice";
        } else {
            EXPECT_EQ(puzzle.getPath(), c.keys) << "a miss changes nothing";
            EXPECT_EQ(puzzle.getFound(), (std::vector<bool>{false, false}));
        }
    }
}

TEST(PuzzleTrace, WideLettersReverseByCharacter) {
    PuzzleModel puzzle = puzzleOf(BOARD, {"ÄX"});
    puzzle.startTrace(18);
    puzzle.traceOver(24); // "XÄ": the word backwards, character by character
    EXPECT_EQ(puzzle.finishTrace(), 0);
    EXPECT_TRUE(puzzle.allFound());
}

TEST(PuzzleHint, TheHintWordsPathIsReadFromTheLettersAsDisplayed) {
    PuzzleModel puzzle = puzzleOf(BOARD, {"DOG", "CAT", "FISH"});
    EXPECT_EQ(puzzle.pathOf("DOG"), (std::vector<int>{11, 6, 7}));
    EXPECT_FALSE(PuzzleModel::isOnBoard(puzzle.pathOf("FISH")));
    EXPECT_FALSE(PuzzleModel::isOnBoard({}));

    LetterMatrix turned = game::BoardModel::fromCells(BOARD);
    game::BoardModel::rotate90(turned);
    puzzle.setLetters(turned);
    const std::vector<int> turnedPath = puzzle.pathOf("DOG");
    ASSERT_TRUE(PuzzleModel::isOnBoard(turnedPath));
    EXPECT_NE(turnedPath, (std::vector<int>{11, 6, 7}));

    puzzle.beginHint(0, turnedPath);
    EXPECT_TRUE(puzzle.isFound(0));
    EXPECT_EQ(puzzle.getHintWord(), "DOG");
    EXPECT_EQ(puzzle.getHintPath(), turnedPath);
    const char* shown[] = {"D", "DO", "DOG", "DOG"};
    for (int step = 0; step < 4; ++step) {
        puzzle.showHintStep(step);
        EXPECT_EQ(puzzle.getSelection(), shown[step]) << "step " << step;
    }
}

} // namespace
