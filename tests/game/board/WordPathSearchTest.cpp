#include "game/content/WordPathSearch.h"
#include "game/content/BoardModel.h"
#include "game/content/GameUtils.h"
#include "game/content/LevelFile.h"
#include "game/content/WordList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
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

// The plain depth-first search, every key tried in ascending order with no cut: the answer the bounded
// search must give wherever this one finishes in reasonable time.
bool plainNext(const std::string& word, std::size_t depth, const std::vector<std::string>& keys, Path& path) {
    if (depth + 1 >= word.size()) return true;
    for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
        if (std::find(path.begin(), path.begin() + static_cast<long>(depth) + 1, i) !=
            path.begin() + static_cast<long>(depth) + 1)
            continue;
        if (keys[static_cast<std::size_t>(i)] != std::string(1, word[depth + 1])) continue;
        if (!GameUtils::isBondValid(path[depth], i)) continue;
        path[depth + 1] = i;
        if (plainNext(word, depth + 1, keys, path)) return true;
        path[depth + 1] = -1;
    }
    return false;
}

Path plainSearch(const std::string& word, const std::vector<std::string>& keys) {
    Path path(word.size(), -1);
    if (word.empty()) return path;
    for (int start = 0; start < static_cast<int>(keys.size()); ++start) {
        if (keys[static_cast<std::size_t>(start)] != std::string(1, word[0])) continue;
        path[0] = start;
        if (plainNext(word, 0, keys, path)) return path;
    }
    return Path(word.size(), -1);
}

// A placement of `word`: distinct keys, each showing its letter, each bonded to the one before.
bool isPlacement(const Path& path, const std::string& word, const std::vector<std::string>& keys) {
    if (path.size() != word.size()) return false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] < 0 || path[i] >= 25 ||
            keys[static_cast<std::size_t>(path[i])] != std::string(1, word[i]))
            return false;
        if (std::count(path.begin(), path.end(), path[i]) != 1) return false;
        if (i > 0 && !GameUtils::isBondValid(path[i - 1], path[i])) return false;
    }
    return true;
}

bool notOnBoard(const Path& path) {
    return std::all_of(path.begin(), path.end(), [](int key) { return key == -1; });
}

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

// Boards built to make a plain depth-first search try millions of paths: one letter nearly everywhere
// and a word that cannot be finished only at its very end, or one that fills the board.
struct HostileCase {
    const char* name;
    std::vector<std::string> rows;
    std::string word;
    bool onBoard;
};

const HostileCase HOSTILE_CASES[] = {
    {"letter missing", {"AAAAA", "AAAAA", "AAAAA", "AAAAA", "AAAAA"}, std::string(11, 'A') + "B", false},
    {"one letter too many", {"AAAAA", "AAAAA", "AAAAA", "AAAAA", "AAAAB"}, std::string(25, 'A'), false},
    {"last two letters apart",
     {"AAAAZ", "AAAAA", "AAAAA", "AAAAA", "BAAAA"},
     std::string(14, 'A') + "ZB",
     false},
    {"last letter beside nothing free",
     {"ZBAAA", "BBAAA", "AAAAA", "AAAAA", "AAAAA"},
     std::string(13, 'A') + "BZ",
     true},
    {"every key once", {"AAAAA", "AAAAA", "AAAAA", "AAAAA", "AAAAA"}, std::string(25, 'A'), true},
    {"every key once, the odd one in the middle",
     {"AAAAA", "AAAAA", "AABAA", "AAAAA", "AAAAA"},
     std::string(12, 'A') + "B" + std::string(12, 'A'),
     true},
    {"a corner letter needed twice over",
     {"BAAAA", "AAAAA", "AAAAA", "AAAAA", "AAAAA"},
     "A" + std::string(22, 'A') + "BA",
     true},
    {"a doubled last letter on keys apart",
     {"BAAAA", "AAAAA", "AAAAA", "AAAAA", "AAAAB"},
     std::string(12, 'A') + "BB",
     false},
    {"a wall between two halves", {"AAXAA", "AAXAA", "AAXAA", "AAXAA", "AAXAA"}, std::string(11, 'A'), false},
    {"a wall with one gap", {"AAXAA", "AAXAA", "AAAAA", "AAXAA", "AAXAA"}, std::string(21, 'A') + "X", true},
};

TEST(WordPathSearch, HostileBoardsAnswerExactlyWithinTheStepBudget) {
    for (const HostileCase& c : HOSTILE_CASES) {
        SCOPED_TRACE(c.name);
        const auto keys = board(c.rows);
        game::WordPathSearch search(keys);
        const Path path = search.find(c.word);
        EXPECT_FALSE(search.gaveUp()) << search.steps() << " steps";
        EXPECT_LE(search.steps(), game::WordPathSearch::STEP_BUDGET);
        if (c.onBoard)
            EXPECT_TRUE(isPlacement(path, c.word, keys));
        else
            EXPECT_TRUE(notOnBoard(path));
        EXPECT_EQ(GameUtils::findKeyIndexesFromMatrix(c.word, keys), path);
    }
}

TEST(WordPathSearch, GivesTheSameKeysAsAPlainSearchOnSmallRandomBoards) {
    // Boards of two or three letters are where wrong cuts or a wrong memory of dead ends would show.
    std::mt19937 generator(7);
    for (int round = 0; round < 3000; ++round) {
        const int letters = 2 + round % 2;
        std::vector<std::string> keys;
        for (int k = 0; k < 25; ++k)
            keys.push_back(std::string(1, static_cast<char>('A' + generator() % letters)));
        std::string word;
        const int length = 1 + static_cast<int>(generator() % 8);
        for (int i = 0; i < length; ++i)
            word += static_cast<char>('A' + generator() % (letters + 1)); // sometimes a letter not shown
        ASSERT_EQ(GameUtils::findKeyIndexesFromMatrix(word, keys), plainSearch(word, keys))
            << word << " on round " << round;
    }
}

TEST(WordPathSearch, GivesTheSameKeysAsAPlainSearchForEveryShippedWord) {
    // The hint hand traces the path found here: every shipped stage keeps the keys it always had, in
    // each of the four quarter turns the play scene may show.
    namespace fs = std::filesystem;
    int words = 0;
    for (const auto& category : fs::directory_iterator(fs::path(GT_ASSET_DIR) / "data")) {
        if (!category.is_directory()) continue;
        for (int stage = 1; stage <= 25; ++stage) {
            std::ifstream in(category.path() / ("level" + std::to_string(stage) + ".json"));
            if (!in) continue;
            std::stringstream text;
            text << in.rdbuf();
            const game::LevelFile level = game::LevelFile::parse(text.str());
            ASSERT_TRUE(level.hasMatrix()) << category.path() << " stage " << stage;
            game::LetterMatrix matrix = BoardModel::fromCells(level.matrix);
            for (int turn = 0; turn < 4; ++turn) {
                const std::vector<std::string> cells = BoardModel::toCells(matrix);
                for (const std::string& word : level.words) {
                    const std::string letters = game::WordList::lettersOf(word);
                    const Path path = GameUtils::findKeyIndexesFromMatrix(letters, cells);
                    EXPECT_TRUE(isPlacement(path, letters, cells)) << word;
                    EXPECT_EQ(path, plainSearch(letters, cells)) << word;
                    ++words;
                }
                BoardModel::rotate90(matrix);
            }
        }
    }
    EXPECT_GT(words, 22 * 25 * 6 * 4 - 1);
}

TEST(WordPathSearch, ExtendingFromAPlacedPrefixNeverReusesItsKeys) {
    const auto keys = board({"CATXX", "XAXXX", "XXXXX", "XXXXX", "XXXXX"});
    // C at 0 and A at 1 placed: T at 2 follows.
    Path path{0, 1, -1};
    EXPECT_TRUE(GameUtils::findNextKey("CAT", 1, 1, keys, path));
    EXPECT_EQ(path, (Path{0, 1, 2}));
    // "CATA" from C at 0, A at 1, T at 2: the A at 1 is taken, so the second A is the one at 6.
    Path longer{0, 1, 2, -1};
    EXPECT_TRUE(GameUtils::findNextKey("CATA", 2, 2, keys, longer));
    EXPECT_EQ(longer, (Path{0, 1, 2, 6}));
}
