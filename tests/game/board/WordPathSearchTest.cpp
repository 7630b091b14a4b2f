#include "game/content/BoardModel.h"
#include "game/content/GameUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using game::BoardModel;
using game::GameUtils;

namespace {

// Rows from the bottom (row 0) up, five letters each.
std::vector<std::string> board(const std::vector<std::string>& rows) {
    std::vector<std::string> cells;
    for (const std::string& row : rows)
        for (char c : row)
            cells.push_back(std::string(1, c));
    return cells;
}

using Path = std::vector<int>;

} // namespace

TEST(WordPathSearch, FindsAWordAlongBondedKeys) {
    const auto keys = board({"CATXX", "XXXXX", "XXXXX", "XXXXX", "XXXXX"});
    EXPECT_EQ(GameUtils::findKeyIndexesFromMatrix("CAT", keys), (Path{0, 1, 2}));
    EXPECT_EQ(GameUtils::findKeyIndexesFromMatrix("TAC", keys), (Path{2, 1, 0}));
}

TEST(WordPathSearch, OneLetterWordGivesTheLowestKeyShowingIt) {
    const auto keys = board({"XXXXX", "XXQXX", "XXXXX", "QXXXX", "XXXXX"});
    EXPECT_EQ(GameUtils::findKeyIndexesFromMatrix("Q", keys), (Path{7}));
    EXPECT_EQ(GameUtils::findKeyIndexesFromMatrix("Z", keys), (Path{-1}));
}

TEST(WordPathSearch, EmptyWordGivesAnEmptyPath) {
    const auto keys = board({"XXXXX", "XXXXX", "XXXXX", "XXXXX", "XXXXX"});
    EXPECT_TRUE(GameUtils::findKeyIndexesFromMatrix("", keys).empty());
}

TEST(WordPathSearch, LettersNotOnBondedKeysGiveAllMinusOneOfTheWordsLength) {
    // D, O, G at keys 3, 4 and 5: 4 and 5 are the end of row 0 and the start of row 1.
    const auto keys = board({"XXXDO", "GXXXX", "XXXXX", "XXXXX", "XXXXX"});
    EXPECT_EQ(GameUtils::findKeyIndexesFromMatrix("DOG", keys), (Path{-1, -1, -1}));
    // Spread out letters.
    const auto apart = board({"CXAXT", "XXXXX", "XXXXX", "XXXXX", "XXXXX"});
    EXPECT_EQ(GameUtils::findKeyIndexesFromMatrix("CAT", apart), (Path{-1, -1, -1}));
}

TEST(WordPathSearch, ADoubledLetterNeedsTwoKeys) {
    const auto once = board({"BEXXX", "XXXXX", "XXXXX", "XXXXX", "XXXXX"});
    EXPECT_EQ(GameUtils::findKeyIndexesFromMatrix("BEE", once), (Path{-1, -1, -1}));
    const auto twice = board({"BEXXX", "XEXXX", "XXXXX", "XXXXX", "XXXXX"});
    EXPECT_EQ(GameUtils::findKeyIndexesFromMatrix("BEE", twice), (Path{0, 1, 6}));
}

TEST(WordPathSearch, TieBreakLowestStartThenLowestNextKey) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::string word;
        Path expected;
    };
    const Case cases[] = {
        // Two complete placements: the one starting on the lower key wins.
        {"lower start", {"XXXXX", "XXXXX", "XXXCA", "XXXXT", "CATXX"}, "CAT", {13, 14, 19}},
        // One start, two second keys (6 and 5 both A): the lower key 5 wins though 6 also completes.
        {"lower second", {"CXXXX", "AAXXX", "TTXXX", "XXXXX", "XXXXX"}, "CAT", {0, 5, 10}},
        // The lowest start leads nowhere: the search moves on to the next start.
        {"dead start", {"CXXXX", "XXXXX", "XXXXX", "XXXXC", "XXXAT"}, "CAT", {19, 23, 24}},
        // The lowest second key leads nowhere: back up and take the next one.
        {"dead branch", {"CAXXX", "AXXXX", "TXXXX", "XXXXX", "XXXXX"}, "CAT", {0, 5, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameUtils::findKeyIndexesFromMatrix(c.word, board(c.rows)), c.expected) << c.name;
    }
}

TEST(WordPathSearch, AfterAQuarterTurnFindsTheTurnedPositions) {
    const auto keys = board({"XXXXX", "XOXXX", "XWXXX", "XLXXX", "XXXXX"});
    const Path before = GameUtils::findKeyIndexesFromMatrix("OWL", keys);
    ASSERT_EQ(before, (Path{6, 11, 16}));
    game::LetterMatrix m = BoardModel::fromCells(keys);
    BoardModel::rotate90(m);
    const Path after = GameUtils::findKeyIndexesFromMatrix("OWL", BoardModel::toCells(m));
    // A turn sends cell (r, c) to (c, 4 - r).
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const int r = BoardModel::rowOf(before[i]), c = BoardModel::columnOf(before[i]);
        EXPECT_EQ(after[i], BoardModel::keyIndex(c, 4 - r)) << "letter " << i;
    }
}

TEST(WordPathSearch, ReadsTheTextsOfKeyLabels) {
    struct FakeLabel {
        std::string text;
        const std::string& getString() const { return text; }
    };
    std::vector<std::unique_ptr<FakeLabel>> labels;
    for (const std::string& cell : board({"XXXXX", "XXHIX", "XXXXX", "XXXXX", "XXXXX"}))
        labels.push_back(std::make_unique<FakeLabel>(FakeLabel{cell}));
    EXPECT_EQ(GameUtils::findKeyIndexesFromMatrix(std::string("HI"), labels), (Path{7, 8}));
}

TEST(WordPathSearch, FindNextKeyLeavesFailedStepsAtMinusOne) {
    const auto keys = board({"CAXXX", "XXXXX", "XXXXX", "XXXXX", "XXXXX"});
    Path path{0, -1, -1};
    EXPECT_FALSE(GameUtils::findNextKey("CAT", 0, 0, keys, path));
    EXPECT_EQ(path, (Path{0, -1, -1}));
}
