#include "ContentFixture.h"
#include "tests/support/TestContext.h"

#include "game/content/LevelFile.h"
#include "game/content/MatrixLevelMaker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using content_tests::ContentApp;
using content_tests::traceable;
using game::GameUtils;
using game::LevelFile;

namespace {

class LevelBatchTest : public ::testing::Test {
protected:
    LevelFile written(int stage) const {
        std::ifstream in(app.writableDir() + "level" + std::to_string(stage) + ".json");
        std::stringstream text;
        text << in.rdbuf();
        return LevelFile::parse(text.str());
    }
    bool exists(int stage) const {
        return std::filesystem::exists(app.writableDir() + "level" + std::to_string(stage) + ".json");
    }

    ContentApp app;
    testing_support::TestContext context{app.engine()};
};

} // namespace

TEST_F(LevelBatchTest, WritesTwentyFiveLevelsWithTheStageWordCounts) {
    std::vector<int> reported;
    const game::LevelBatchResult result =
        GameUtils::generateLevelsJSON("animals", 1, 15, [&](int stage, int attempts) {
            reported.push_back(stage);
            EXPECT_GE(attempts, 1);
        });
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.levelsWritten, 25);
    EXPECT_EQ(result.failedStage, 0);
    EXPECT_GE(result.attempts, 25);
    ASSERT_EQ(reported.size(), 25u);
    EXPECT_EQ(reported.front(), 1);
    EXPECT_EQ(reported.back(), 25);

    std::set<std::string> firstTen;
    std::map<std::string, int> uses;
    for (int stage = 1; stage <= 25; ++stage) {
        const LevelFile level = written(stage);
        ASSERT_TRUE(level.hasMatrix()) << stage;
        const std::size_t expected = stage <= 10 ? 6 : 9;
        EXPECT_EQ(level.words.size(), expected) << "stage " << stage;
        EXPECT_EQ(level.noOfWords, static_cast<int>(level.words.size())) << "stage " << stage;
        for (const std::string& cell : level.matrix) {
            ASSERT_EQ(cell.size(), 1u);
            EXPECT_TRUE(cell[0] >= 'A' && cell[0] <= 'Z');
        }
        // Limit 1 up to and including the level made when 15 were written (stage 16), 2 after.
        const int limit = stage <= 10 ? 0 : (stage <= 16 ? 1 : 2);
        for (const std::string& word : level.words) {
            EXPECT_TRUE(traceable(word, level.matrix)) << word << " in stage " << stage;
            EXPECT_LE(uses[word], limit) << word << " in stage " << stage;
            if (stage <= 10) firstTen.insert(word);
        }
        for (const std::string& word : level.words)
            ++uses[word];
    }
    EXPECT_EQ(firstTen.size(), 60u);
}

TEST_F(LevelBatchTest, AListTooSmallForTheBatchStopsAtTheStageItCannotMake) {
    // Twenty words: three stages of six new words each, then only two new words are left.
    const game::LevelBatchResult result = GameUtils::generateLevelsJSON("twenty", 1, 15, {}, 50);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failedStage, 4);
    EXPECT_EQ(result.levelsWritten, 3);
    EXPECT_NE(result.message.find("stage 4"), std::string::npos) << result.message;
    EXPECT_GE(result.attempts, 3 + 50); // at least one generation per made level, then the bound
    EXPECT_TRUE(exists(3));
    EXPECT_FALSE(exists(4));
}

// A list of 69 two-letter words, so small that the reuse schedule alone decides how far a batch gets:
// stages 1-10 take 60 of them, the first stage made at the base limit (0 here) takes the 9 never used,
// and from then on every word has been used once, so each later stage of nine needs the raised limit and
// the words left under it: seven more stages, and the eighth finds only six.
struct ScheduleCase {
    const char* name;
    int reuseLimit;
    int raiseAfter;
    int levelsWritten;
    int failedStage;
};

TEST_F(LevelBatchTest, TheReuseScheduleDecidesHowFarASmallListGoes) {
    const ScheduleCase cases[] = {
        // Stage 11 (10 written) at the base limit, stages 12 on at the raised one.
        {"raised once eleven are written", 0, 10, 18, 19},
        // Stage 12 (11 written) still at the base limit: no unused word is left for it.
        {"raised once twelve are written", 0, 11, 11, 12},
    };
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const game::LevelBatchResult result =
            GameUtils::generateLevelsJSON("pairs", c.reuseLimit, c.raiseAfter, {}, 30);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.levelsWritten, c.levelsWritten) << result.message;
        EXPECT_EQ(result.failedStage, c.failedStage) << result.message;

        std::map<std::string, int> uses;
        for (int stage = 1; stage <= result.levelsWritten; ++stage) {
            const LevelFile level = written(stage);
            ASSERT_EQ(level.words.size(), stage <= 10 ? 6u : 9u) << "stage " << stage;
            // Before the raise a word never comes back; after it, at most once.
            const int limit = stage <= 10 || stage - 1 <= c.raiseAfter ? c.reuseLimit : c.reuseLimit + 1;
            for (const std::string& word : level.words)
                EXPECT_LE(uses[word]++, limit) << word << " in stage " << stage;
            if (stage == 11) {
                // The nine words stages 1-10 left unused, all of them.
                EXPECT_EQ(uses.size(), 69u);
            }
        }
        for (int stage = 1; stage <= 25; ++stage)
            std::filesystem::remove(app.writableDir() + "level" + std::to_string(stage) + ".json");
    }
}

TEST_F(LevelBatchTest, AnUnreadableListWritesNothing) {
    const game::LevelBatchResult result = GameUtils::generateLevelsJSON("no_such_category", 1, 15);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.levelsWritten, 0);
    EXPECT_FALSE(result.message.empty());
    EXPECT_FALSE(exists(1));
}

TEST_F(LevelBatchTest, AFailedWriteStopsTheBatch) {
    // A directory in the way of level2.json: the write cannot replace it.
    std::filesystem::create_directories(app.writableDir() + "level2.json");
    const game::LevelBatchResult result = GameUtils::generateLevelsJSON("animals", 1, 15);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failedStage, 2);
    EXPECT_EQ(result.levelsWritten, 1);
    EXPECT_FALSE(exists(3));
}

TEST(LevelJson, CompactMembersInOrderWithFillLettersForEmptyCells) {
    std::vector<std::string> cells(25, game::MatrixLevelMaker::EMPTY_CELL);
    cells[0] = "C";
    cells[1] = "A";
    cells[2] = "T";
    const std::string text = GameUtils::levelJSON(cells, {"CAT"});
    EXPECT_EQ(text.rfind(R"({"matrix":["C","A","T",")", 0), 0u) << text;
    EXPECT_NE(text.find(R"(],"words":["CAT"],"noOfWords":1})"), std::string::npos) << text;
    EXPECT_EQ(text.find('_'), std::string::npos);
    EXPECT_EQ(text.find(' '), std::string::npos);
    const LevelFile level = LevelFile::parse(text);
    ASSERT_TRUE(level.hasMatrix());
    EXPECT_EQ(level.noOfWords, 1);
}
