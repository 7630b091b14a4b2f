/*
 * Pins down how the 5 by 5 letter board turns and how its cells map to the key numbers 0 to 24.
 * The turn is checked by a formula for every cell, by hand-picked corners and by repeating it
 * until the board is back. Since rotate90 works in place, the tests keep a copy of the matrix
 * wherever they compare with the earlier state.
 */
#include "game/content/BoardModel.h"

#include <gtest/gtest.h>

#include <string>

using game::BoardModel;
using game::LetterMatrix;

namespace {

// Every cell named by its own position, "r,c", so a turn shows where each cell went.
LetterMatrix namedCells() {
    LetterMatrix m;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            m[r][c] = std::to_string(r) + "," + std::to_string(c);
    return m;
}

} // namespace

TEST(BoardModel, CyclicRollShiftsFourValuesOnePlaceAndWrapsTheFirst) {
    std::string a = "a", b = "b", c = "c", d = "d";
    BoardModel::cyclic_roll(a, b, c, d);
    EXPECT_EQ(a, "b");
    EXPECT_EQ(b, "c");
    EXPECT_EQ(c, "d");
    EXPECT_EQ(d, "a");
}

TEST(BoardModel, QuarterTurnTakesEveryCellFromFourMinusColumnAndRow) {
    const LetterMatrix before = namedCells();
    LetterMatrix after = before;
    BoardModel::rotate90(after);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            // Cell 0,1 must now hold what was at 3,0, since 4 - 1 = 3.
            EXPECT_EQ(after[r][c], before[4 - c][r]) << "cell " << r << "," << c;
        }
    }
}

TEST(BoardModel, QuarterTurnMovesTheCornersRoundAndKeepsTheCentre) {
    LetterMatrix m = namedCells();
    BoardModel::rotate90(m);
    struct Move {
        const char* from;
        int toRow, toColumn;
    };
    // The cell at r,c goes to c,4 - r: 0,0 lands on 0,4 and 4,0 on 0,0. The centre 2,2 maps to
    // itself.
    const Move corners[] = {{"4,0", 0, 0}, {"0,0", 0, 4}, {"0,4", 4, 4}, {"4,4", 4, 0}, {"2,2", 2, 2}};
    for (const Move& move : corners) {
        EXPECT_EQ(m[move.toRow][move.toColumn], move.from) << "to " << move.toRow << "," << move.toColumn;
    }
}

TEST(BoardModel, FourQuarterTurnsRestoreTheMatrixAndFewerDoNot) {
    const LetterMatrix original = namedCells();
    LetterMatrix m = original;
    for (int turn = 1; turn <= 4; ++turn) {
        BoardModel::rotate90(m);
        // The earlier turns must differ from the start; otherwise a turn that did nothing would
        // pass the final check.
        if (turn < 4) {
            EXPECT_NE(m, original) << "after " << turn << " turns";
        }
    }
    EXPECT_EQ(m, original);
}

TEST(BoardModel, CellsInKeyIndexOrderRoundTrip) {
    std::vector<std::string> cells;
    for (int k = 0; k < 25; ++k)
        cells.push_back(std::string(1, static_cast<char>('A' + k)));
    const LetterMatrix m = BoardModel::fromCells(cells);
    EXPECT_EQ(m[0][0], "A");
    EXPECT_EQ(m[0][4], "E"); // key 4: row 0, column 4
    EXPECT_EQ(m[1][0], "F"); // key 5: row 1, column 0
    EXPECT_EQ(m[4][4], "Y"); // key 24
    EXPECT_EQ(BoardModel::toCells(m), cells);
    // Five keys to a row: 3 * 5 + 2 = 17, and back again 17 / 5 = 3 with remainder 2.
    EXPECT_EQ(BoardModel::keyIndex(3, 2), 17);
    EXPECT_EQ(BoardModel::rowOf(17), 3);
    EXPECT_EQ(BoardModel::columnOf(17), 2);
}
