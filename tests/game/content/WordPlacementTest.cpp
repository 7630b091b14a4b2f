#include "ContentFixture.h"

#include "game/content/WordPlacer.h"

#include <gtest/gtest.h>

#include <set>

using content_tests::countCells;
using content_tests::traceable;
using game::WordPlacer;

namespace {
const std::string EMPTY = WordPlacer::EMPTY_CELL;
} // namespace

TEST(WordPlacement, AWordTakesOneDistinctCellPerLetterOnABondedPath) {
    WordPlacer placer;
    for (int round = 0; round < 50; ++round) {
        placer.clear();
        ASSERT_TRUE(placer.plotWord("PENGUIN"));
        const auto& cells = placer.matrix();
        EXPECT_EQ(countCells(cells, EMPTY), 25 - 7);
        EXPECT_TRUE(traceable("PENGUIN", cells));
        EXPECT_EQ(placer.placedWords(), (std::vector<std::string>{"PENGUIN"}));
    }
}

TEST(WordPlacement, TheTopLeftCellOnlyEverHoldsAFirstLetter) {
    // The used-cell test also sees the path's not yet decided entries, which start at 0, so key 0 can
    // only be where a word starts.
    WordPlacer placer;
    int startedThere = 0;
    for (int round = 0; round < 400; ++round) {
        placer.clear();
        ASSERT_TRUE(placer.plotWord("XYZ"));
        const std::string& topLeft = placer.matrix()[0];
        EXPECT_TRUE(topLeft == EMPTY || topLeft == "X") << "round " << round << ": " << topLeft;
        startedThere += topLeft == "X" ? 1 : 0;
    }
    // Key 0 is one of 25 start cells, so some rounds start there.
    EXPECT_GT(startedThere, 0);
}

TEST(WordPlacement, WordsShareCellsThatHoldTheLetterTheyNeed) {
    WordPlacer placer;
    placer.clear();
    ASSERT_TRUE(placer.plotWord("ABCDE"));
    // Fill every other cell, so a later word can only lie on cells already holding its letters.
    for (int i = 0; i < 10000 && countCells(placer.matrix(), EMPTY) > 0; ++i)
        placer.plotWord("Z");
    ASSERT_EQ(countCells(placer.matrix(), EMPTY), 0);
    const std::vector<std::string> full = placer.matrix();

    EXPECT_TRUE(placer.plotWord("ABCDE"));
    EXPECT_TRUE(placer.plotWord("EDCB"));
    EXPECT_TRUE(placer.plotWord("BCD"));
    EXPECT_EQ(placer.matrix(), full);   // all three lie on the first word's cells
    EXPECT_FALSE(placer.plotWord("Q")); // no free cell and no Q
    EXPECT_EQ(placer.matrix(), full);
    EXPECT_EQ(placer.placedWords().back(), "BCD");
}

TEST(WordPlacement, APhraseIsPlacedWithoutItsSpaceAndListedWithIt) {
    WordPlacer placer;
    for (int round = 0; round < 20; ++round) {
        placer.clear();
        ASSERT_TRUE(placer.plotWord("SEA LION"));
        EXPECT_EQ(placer.placedWords().back(), "SEA LION");
        EXPECT_EQ(countCells(placer.matrix(), " "), 0);
        EXPECT_EQ(countCells(placer.matrix(), EMPTY), 25 - 7);
        EXPECT_TRUE(traceable("SEALION", placer.matrix()));
    }
}

TEST(WordPlacement, AWordLongerThanTheBoardIsRefusedAndChangesNothing) {
    WordPlacer placer;
    placer.clear();
    EXPECT_FALSE(placer.plotWord("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    EXPECT_EQ(countCells(placer.matrix(), EMPTY), 25);
    EXPECT_TRUE(placer.placedWords().empty());
    EXPECT_FALSE(placer.plotWord(" "));
}

TEST(WordPlacement, ValidPositionsAreOnTheBoardAndOffThePath) {
    WordPlacer placer;
    placer.clear();
    EXPECT_EQ(placer.getValidPosition(0, 0), 0);
    EXPECT_EQ(placer.getValidPosition(4, 4), 24);
    EXPECT_EQ(placer.getValidPosition(2, 3), 13);
    for (auto [r, c] : {std::pair{-1, 0}, {0, -1}, {5, 0}, {0, 5}, {-1, -1}, {5, 5}}) {
        EXPECT_EQ(placer.getValidPosition(r, c), -1) << r << "," << c;
    }
}

TEST(WordPlacement, RoomIsCountedLetterByLetterOverFreeCellsAndCellsHoldingThem) {
    // The matrix: "ABCDE" somewhere, then all cells but `free` filled with Z.
    struct Case {
        int free;
        const char* letters;
        bool room;
    };
    const Case cases[] = {
        {0, "ABCDE", true}, // every letter on its own cell
        {0, "AA", false},   // one A on the matrix, no free cell for the second
        {1, "AA", true},    // the second A takes the free cell
        {0, "ZZZZ", true},  // twenty Zs to share
        {2, "QRS", false},  // three letters, two free cells
        {3, "QRS", true},
    };
    for (const Case& c : cases) {
        WordPlacer placer;
        placer.clear();
        ASSERT_TRUE(placer.plotWord("ABCDE"));
        for (int i = 0; i < 10000 && countCells(placer.matrix(), EMPTY) > c.free; ++i)
            placer.plotWord("Z");
        ASSERT_EQ(countCells(placer.matrix(), EMPTY), c.free);
        EXPECT_EQ(placer.enoughRoom(c.letters), c.room) << c.letters << " with " << c.free << " free";
    }
}
