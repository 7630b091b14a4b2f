/*
 * Runs the MatrixGenerator singleton on small named word lists and checks what it places and what
 * it reports as JSON. A run starts with generate, after which getWords and getMatrix give the
 * stored result and getJSON builds a text from it. The helper parsePuzzle turns that text back
 * into plain vectors, so the tests can compare it with the stored words and cells. Because getJSON
 * may choose different blank-letter puzzles on each call, the tests of those rules call it many
 * times on one result.
 */
#include "ContentFixture.h"
#include "tests/support/TestContext.h"

#include "game/content/MatrixGenerator.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <set>

using content_tests::ContentApp;
using content_tests::traceable;
using game::MatrixGenerator;

namespace {

class MatrixGeneratorTest : public ::testing::Test {
protected:
    // The order of these members matters: the context is built from the app's engine, so app must
    // be constructed first and, by the reverse order of destruction, goes last.
    ContentApp app;
    testing_support::TestContext context{app.engine()};
    MatrixGenerator* generator = MatrixGenerator::getInstance();
};

struct Puzzle {
    int pos;
    std::string word;
};

// Parses a getJSON text; fails the test when it is not an object with the three members in order.
void parsePuzzle(const std::string& text, std::vector<std::string>& matrix, std::vector<std::string>& words,
                 std::vector<Puzzle>& puzzles) {
    // A failing ASSERT in here only leaves this function, not the calling test. The caller then
    // goes on with whatever was filled in so far.
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    ASSERT_TRUE(doc.IsObject()) << text;
    // The iterator steps through the members in the order of the text. Lookups by name, as used
    // below, would not notice a changed order.
    auto member = doc.MemberBegin();
    ASSERT_STREQ(member->name.GetString(), "matrix");
    ASSERT_STREQ((++member)->name.GetString(), "words");
    ASSERT_STREQ((++member)->name.GetString(), "_");
    // The three loops append and never clear, so callers pass in empty vectors for every call.
    for (const auto& cell : doc["matrix"].GetArray())
        matrix.push_back(cell.GetString());
    for (const auto& word : doc["words"].GetArray())
        words.push_back(word.GetString());
    for (const auto& puzzle : doc["_"].GetArray()) {
        auto first = puzzle.MemberBegin();
        ASSERT_STREQ(first->name.GetString(), "pos");
        puzzles.push_back({puzzle["pos"].GetInt(), puzzle["word"].GetString()});
    }
}

} // namespace

TEST_F(MatrixGeneratorTest, PlacesNineTraceableWordsFromTheList) {
    ASSERT_TRUE(generator->generate("short"));
    // Both results are copied into locals, so the checks below work on one fixed picture of the
    // run.
    const auto words = generator->getWords();
    const auto cells = generator->getMatrix();
    ASSERT_EQ(words.size(), 9u);
    ASSERT_EQ(cells.size(), 25u);
    for (const std::string& word : words)
        EXPECT_TRUE(traceable(word, cells)) << word;
    EXPECT_GE(generator->getAttemptCount(), 1);
}

TEST_F(MatrixGeneratorTest, JsonFillsEmptyCellsAndKeepsTheWords) {
    ASSERT_TRUE(generator->generate("short"));
    std::vector<std::string> matrix, words;
    std::vector<Puzzle> puzzles;
    parsePuzzle(generator->getJSON(), matrix, words, puzzles);
    ASSERT_EQ(matrix.size(), 25u);
    // A cell holding "C" in the stored matrix must come out as "C". A cell holding EMPTY_CELL may
    // come out as any single letter from A to Z.
    for (std::size_t k = 0; k < 25; ++k) {
        ASSERT_EQ(matrix[k].size(), 1u);
        EXPECT_TRUE(matrix[k][0] >= 'A' && matrix[k][0] <= 'Z') << matrix[k];
        if (generator->getMatrix()[k] != MatrixGenerator::EMPTY_CELL) {
            EXPECT_EQ(matrix[k], generator->getMatrix()[k]);
        }
    }
    EXPECT_EQ(words, generator->getWords());
}

TEST_F(MatrixGeneratorTest, BlankLetterPuzzlesFollowTheirRules) {
    ASSERT_TRUE(generator->generate("short"));
    const auto placed = generator->getWords();
    int seen = 0;
    // One generated matrix serves all 200 calls, so differences between the texts come from
    // getJSON alone. Two hundred draws also give the rarer puzzle choices a chance to show up.
    for (int call = 0; call < 200; ++call) {
        std::vector<std::string> matrix, words;
        std::vector<Puzzle> puzzles;
        parsePuzzle(generator->getJSON(), matrix, words, puzzles);
        EXPECT_EQ(words, placed); // the same words every call
        EXPECT_LE(puzzles.size(), 3u);
        std::set<int> positions;
        for (const Puzzle& p : puzzles) {
            // The range checks are ASSERTs because p.pos is used as an index into placed just
            // below.
            ASSERT_GE(p.pos, 0);
            ASSERT_LT(p.pos, 9);
            EXPECT_TRUE(positions.insert(p.pos).second) << "index chosen twice";
            const std::string& word = placed[p.pos];
            // Equal lengths are required before the loop below reads p.word and word at the same
            // index.
            ASSERT_EQ(p.word.size(), word.size());
            EXPECT_GE(word.size(), 4u);
            EXPECT_EQ(word.find(' '), std::string::npos);
            // Collects the indexes of the blanked letters. For "PENGUIN" shown as "P_NG_IN" that
            // is {1, 4}: two blanks because 7 >= 6, neither on the first index 0 nor the last
            // index 6, and 4 > 1 + 1, so a letter stands between them. A word of four or five
            // letters gets one blank.
            std::vector<std::size_t> blanks;
            for (std::size_t i = 0; i < word.size(); ++i) {
                if (p.word[i] == '_') {
                    blanks.push_back(i);
                } else {
                    EXPECT_EQ(p.word[i], word[i]);
                }
            }
            // This has to stop the test on failure, since front() and back() below need at least
            // one element.
            ASSERT_EQ(blanks.size(), word.size() >= 6 ? 2u : 1u) << p.word;
            EXPECT_GT(blanks.front(), 0u);
            EXPECT_LT(blanks.back(), word.size() - 1);
            if (blanks.size() == 2) {
                EXPECT_GT(blanks[1], blanks[0] + 1) << "blanks touch in " << p.word;
            }
            ++seen;
        }
    }
    EXPECT_GT(seen, 0); // the list has four-letter words, so puzzles do come up
}

TEST_F(MatrixGeneratorTest, AWordWithASpaceIsNeverABlankLetterPuzzle) {
    // The list's spaced words have four letters and more, long enough for a puzzle but for the space.
    int spacedPlaced = 0;
    for (int round = 0; round < 40; ++round) {
        // Each round generates anew, so the set of placed words can change and spaced words get
        // repeated chances to be placed.
        ASSERT_TRUE(generator->generate("spaced"));
        const auto placed = generator->getWords();
        for (const std::string& word : placed)
            if (word.find(' ') != std::string::npos) ++spacedPlaced;
        for (int call = 0; call < 10; ++call) {
            std::vector<std::string> matrix, words;
            std::vector<Puzzle> puzzles;
            parsePuzzle(generator->getJSON(), matrix, words, puzzles);
            for (const Puzzle& p : puzzles)
                EXPECT_EQ(placed[p.pos].find(' '), std::string::npos)
                    << "a puzzle of \"" << placed[p.pos] << "\"";
        }
    }
    EXPECT_GT(spacedPlaced, 0) << "the fixture must place spaced words for the rule to be tested";
}

TEST_F(MatrixGeneratorTest, AnUnreadableListReturnsFalseAndChangesNothing) {
    // A successful run comes first, so that there are real words and cells which the failed call
    // could have overwritten.
    ASSERT_TRUE(generator->generate("short"));
    const auto words = generator->getWords();
    const auto cells = generator->getMatrix();
    EXPECT_FALSE(generator->generate("no_such_category"));
    EXPECT_EQ(generator->getWords(), words);
    EXPECT_EQ(generator->getMatrix(), cells);
}

TEST_F(MatrixGeneratorTest, TooFewWordsFailAfterEveryAttemptAndJsonStaysWithinThePlacedWords) {
    EXPECT_FALSE(generator->generate("tiny"));
    EXPECT_EQ(generator->getAttemptCount(), MatrixGenerator::MAX_ATTEMPTS);
    // Unlike an unreadable list, a list that is too short does replace the stored result: the
    // words of the failed run stay readable after the false return.
    const auto placed = generator->getWords();
    ASSERT_EQ(placed.size(), 3u);
    // Three words of three letters cover at most 9 cells, and fewer where they share a letter, so
    // at least 16 cells remain empty.
    EXPECT_GE(content_tests::countCells(generator->getMatrix(), MatrixGenerator::EMPTY_CELL), 25 - 9);
    // The blank-letter draws range over nine word slots; only the three placed words may be named.
    for (int call = 0; call < 100; ++call) {
        std::vector<std::string> matrix, words;
        std::vector<Puzzle> puzzles;
        parsePuzzle(generator->getJSON(), matrix, words, puzzles);
        EXPECT_EQ(words, placed);
        for (const Puzzle& p : puzzles)
            EXPECT_LT(p.pos, 3);
    }
}

TEST_F(MatrixGeneratorTest, AWordListedTwiceIsPlacedTwice) {
    // Five entries cannot make nine words, but the last attempt holds all five, "CAT" twice: unlike
    // the level maker, the generator does not skip a word already on the matrix.
    EXPECT_FALSE(generator->generate("doubled"));
    const auto words = generator->getWords();
    ASSERT_EQ(words.size(), 5u);
    EXPECT_EQ(std::count(words.begin(), words.end(), "CAT"), 2);
}

TEST_F(MatrixGeneratorTest, TheSingletonIsFreshAfterDestroy) {
    ASSERT_TRUE(generator->generate("short"));
    MatrixGenerator::destoryInstance();
    // The fixture's pointer still refers to the destroyed instance, so it must be fetched again
    // before use.
    generator = MatrixGenerator::getInstance();
    EXPECT_TRUE(generator->getWords().empty());
    // A new instance has no cells at all, not 25 empty ones; the cells come with generate.
    EXPECT_TRUE(generator->getMatrix().empty());
}
