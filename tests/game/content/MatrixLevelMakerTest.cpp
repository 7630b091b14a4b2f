/*
 * Checks how MatrixLevelMaker builds a series of matrices from one word list. A call to begin
 * loads the list and resets the history, and each successful generate places the requested number
 * of words and adds them to the used words. That history spans calls, and together with the reuse
 * limit and the keepOrder flag it decides which words the next matrix may take.
 */
#include "ContentFixture.h"
#include "tests/support/TestContext.h"

#include "game/content/MatrixLevelMaker.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using content_tests::ContentApp;
using content_tests::traceable;
using game::MatrixLevelMaker;

namespace {

class MatrixLevelMakerTest : public ::testing::Test {
protected:
    ContentApp app;
    testing_support::TestContext context{app.engine()};
    MatrixLevelMaker* maker = MatrixLevelMaker::getInstance();
};

// Tallies the words; operator[] starts a new key at 0, so {CAT, DOG, CAT} gives CAT 2 and DOG 1.
std::map<std::string, int> counts(const std::vector<std::string>& words) {
    std::map<std::string, int> n;
    for (const std::string& w : words)
        ++n[w];
    return n;
}

} // namespace

TEST_F(MatrixLevelMakerTest, BeginSortsTheListLongestFirstAndForgetsUsedWords) {
    ASSERT_TRUE(maker->begin("short"));
    const auto& list = maker->getWordList();
    ASSERT_EQ(list.size(), 30u);
    // Comparing neighbours is enough to prove the order, and words of equal length may stand in
    // either order.
    for (std::size_t i = 1; i < list.size(); ++i)
        EXPECT_GE(list[i - 1].size(), list[i].size());
    ASSERT_TRUE(maker->generate(3, 0, false));
    EXPECT_EQ(maker->getUsedWords().size(), 3u);
    ASSERT_TRUE(maker->begin("short"));
    EXPECT_TRUE(maker->getUsedWords().empty());
    EXPECT_EQ(content_tests::countCells(maker->getMatrix(), MatrixLevelMaker::EMPTY_CELL), 25);
}

TEST_F(MatrixLevelMakerTest, AnUnreadableListLeavesThePreviousState) {
    ASSERT_TRUE(maker->begin("short"));
    ASSERT_TRUE(maker->generate(4, 0, false));
    // These are copies, because the accessors must be compared with their values from before the
    // failing call.
    const auto list = maker->getWordList();
    const auto used = maker->getUsedWords();
    EXPECT_FALSE(maker->begin("no_such_category"));
    EXPECT_EQ(maker->getWordList(), list);
    EXPECT_EQ(maker->getUsedWords(), used);
}

TEST_F(MatrixLevelMakerTest, KeepOrderAdmitsOnlyUnusedWordsWhateverTheLimit) {
    ASSERT_TRUE(maker->begin("short"));
    // Thirty distinct words, five per matrix: six matrices, then nothing unused is left.
    for (int i = 0; i < 6; ++i) {
        // The limit of 5 would let words return, but keepOrder overrides it: 6 matrices of 5 words
        // use up all 30 entries once each.
        ASSERT_TRUE(maker->generate(5, 5, true)) << "matrix " << i;
        const auto words = maker->getWords();
        // Longest first: no placed word is shorter than a later one.
        for (std::size_t w = 1; w < words.size(); ++w)
            EXPECT_GE(words[w - 1].size(), words[w].size());
    }
    for (const auto& [word, n] : counts(maker->getUsedWords()))
        EXPECT_EQ(n, 1) << word;
    // All thirty words now have one use, so even a single word cannot be found with keepOrder set.
    EXPECT_FALSE(maker->generate(1, 5, true));
    // With the limit honoured (no keepOrder), used words come back.
    EXPECT_TRUE(maker->generate(1, 5, false));
}

TEST_F(MatrixLevelMakerTest, AWordListedTwiceIsNeverPlacedTwiceOnOneMatrix) {
    ASSERT_TRUE(maker->begin("doubled"));       // CAT, CAT, DOG, OWL, BEE
    EXPECT_FALSE(maker->generate(5, 3, false)); // only four different words
    EXPECT_TRUE(maker->getUsedWords().empty()); // a failure adds nothing
    // The maker stays usable after a failed generate, with no new begin needed.
    ASSERT_TRUE(maker->generate(4, 3, false));
    const auto words = maker->getWords();
    EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), 4u);
}

TEST_F(MatrixLevelMakerTest, TheReuseLimitCapsHowOftenAWordComesBack) {
    ASSERT_TRUE(maker->begin("tiny")); // CAT, DOG, OWL
    // The history is kept from one limit to the next. With limit 0 the three words go from 0 uses
    // to 1, and a further call fails as 1 > 0. Limit 1 then admits them again and takes them to 2,
    // and limit 2 takes them to 3. The failing calls add nothing, so the counts stay exact.
    for (int limit = 0; limit < 3; ++limit) {
        ASSERT_TRUE(maker->generate(3, limit, false)) << "limit " << limit;
        for (const auto& [word, n] : counts(maker->getUsedWords()))
            EXPECT_EQ(n, limit + 1) << word;
        // Every word is now used limit + 1 times: over the limit.
        EXPECT_FALSE(maker->generate(1, limit, false));
    }
}

TEST_F(MatrixLevelMakerTest, ZeroWordsSucceedAtOnceAndAnEmptyListNever) {
    ASSERT_TRUE(maker->begin("short"));
    EXPECT_TRUE(maker->generate(0, 0, false));
    EXPECT_TRUE(maker->getWords().empty());
    MatrixLevelMaker::destoryInstance();
    maker = MatrixLevelMaker::getInstance();
    // A fresh instance has had no begin, so there is no word to choose from.
    EXPECT_FALSE(maker->generate(1, 0, false)); // nothing loaded
}

TEST_F(MatrixLevelMakerTest, PlacedWordsAreTraceable) {
    ASSERT_TRUE(maker->begin("short"));
    ASSERT_TRUE(maker->generate(6, 0, false));
    for (const std::string& word : maker->getWords())
        EXPECT_TRUE(traceable(word, maker->getMatrix())) << word;
}
