// The keyboard's focus on the board and what each key means for the trace, without a scene.
#include "game/play/BoardCursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::KeyCode;
using game::BoardCursor;
using game::PuzzleModel;
using Step = BoardCursor::Step;

// Rows from the bottom: C A T S X / D O G E Y / B I R D Z / F I S H Q / L I O N W.
PuzzleModel puzzle() {
    const std::vector<std::string> cells = {"C", "A", "T", "S", "X", "D", "O", "G", "E", "Y", "B", "I", "R",
                                            "D", "Z", "F", "I", "S", "H", "Q", "L", "I", "O", "N", "W"};
    PuzzleModel model;
    model.setLetters(game::BoardModel::fromCells(cells));
    model.addWord("CAT");
    return model;
}

TEST(BoardCursor, ArrowsMoveTheFocusOverTheBoardAndStopAtItsEdges) {
    struct Case {
        std::vector<KeyCode> keys;
        std::vector<Step> steps;
        int focus;
    };
    const Case cases[] = {
        // The first arrow only shows the focus, on the centre key.
        {{KeyCode::LEFT_ARROW}, {Step::SHOW}, 12},
        {{KeyCode::ENTER}, {Step::SHOW}, 12},
        {{KeyCode::LEFT_ARROW, KeyCode::LEFT_ARROW}, {Step::SHOW, Step::MOVE}, 11},
        // Up is a row higher on screen: row 0 is the bottom row.
        {{KeyCode::UP_ARROW, KeyCode::UP_ARROW}, {Step::SHOW, Step::MOVE}, 17},
        {{KeyCode::DOWN_ARROW, KeyCode::DOWN_ARROW, KeyCode::DOWN_ARROW, KeyCode::DOWN_ARROW},
         {Step::SHOW, Step::MOVE, Step::MOVE, Step::NONE},
         2},
        // No wrap from the right edge onto the next row.
        {{KeyCode::RIGHT_ARROW, KeyCode::RIGHT_ARROW, KeyCode::RIGHT_ARROW, KeyCode::RIGHT_ARROW},
         {Step::SHOW, Step::MOVE, Step::MOVE, Step::NONE},
         14},
        // Keys that are not the board's pass on while no trace is held.
        {{KeyCode::ESCAPE, KeyCode::BACKSPACE, KeyCode::TAB, KeyCode::BACK},
         {Step::PASS, Step::PASS, Step::PASS, Step::PASS},
         12},
    };
    for (const Case& c : cases) {
        BoardCursor cursor;
        const PuzzleModel model = puzzle();
        std::vector<Step> steps;
        for (KeyCode key : c.keys)
            steps.push_back(cursor.press(key, model, false));
        EXPECT_EQ(steps, c.steps) << c.focus;
        EXPECT_EQ(cursor.getFocus(), c.focus);
        EXPECT_EQ(cursor.isShown(), c.steps.front() == Step::SHOW);
    }
}

TEST(BoardCursor, SpaceAndEnterFollowTheBondRuleAndFinishOnTheTracesEnd) {
    // A trace held on C (0) then A (1); the focus is put on `focus` before the key.
    struct Case {
        int focus;
        KeyCode key;
        Step step;
    };
    const Case cases[] = {
        {2, KeyCode::SPACE, Step::EXTEND}, // T: bonded to A, not on the path
        {6, KeyCode::ENTER, Step::EXTEND}, // O: a diagonal neighbour
        {3, KeyCode::SPACE, Step::NONE},   // S: two columns away
        {0, KeyCode::SPACE, Step::NONE},   // C: already on the path
        {1, KeyCode::ENTER, Step::FINISH}, // the trace's end
        {1, KeyCode::SPACE, Step::FINISH},        {7, KeyCode::ESCAPE, Step::CANCEL},
        {7, KeyCode::BACKSPACE, Step::STEP_BACK}, {7, KeyCode::TAB, Step::PASS},
    };
    for (const Case& c : cases) {
        PuzzleModel model = puzzle();
        model.startTrace(0);
        model.traceOver(1);
        BoardCursor cursor;
        cursor.press(KeyCode::DOWN_ARROW, model, true); // shows the focus on 12
        // Walk the focus to the case's key: columns first, then rows.
        while (cursor.getFocus() % 5 < c.focus % 5)
            cursor.press(KeyCode::RIGHT_ARROW, model, true);
        while (cursor.getFocus() % 5 > c.focus % 5)
            cursor.press(KeyCode::LEFT_ARROW, model, true);
        while (cursor.getFocus() / 5 > c.focus / 5)
            cursor.press(KeyCode::DOWN_ARROW, model, true);
        while (cursor.getFocus() / 5 < c.focus / 5)
            cursor.press(KeyCode::UP_ARROW, model, true);
        ASSERT_EQ(cursor.getFocus(), c.focus);
        EXPECT_EQ(cursor.press(c.key, model, true), c.step) << c.focus << " " << int(c.key);
        // Stepping back puts the focus on the trace's new end.
        if (c.step == Step::STEP_BACK) {
            EXPECT_EQ(cursor.getFocus(), 0);
        }
    }
}

TEST(BoardCursor, WithoutATraceSpaceStartsOneAndBackspaceOnOneKeyDropsIt) {
    PuzzleModel model = puzzle();
    BoardCursor cursor;
    cursor.press(KeyCode::SPACE, model, false);
    EXPECT_EQ(cursor.press(KeyCode::SPACE, model, false), Step::START);
    // "Tracing" with an empty path is no trace: Space starts one.
    EXPECT_EQ(cursor.press(KeyCode::SPACE, model, true), Step::START);
    model.startTrace(cursor.getFocus());
    EXPECT_EQ(cursor.press(KeyCode::BACKSPACE, model, true), Step::CANCEL);
}

} // namespace
