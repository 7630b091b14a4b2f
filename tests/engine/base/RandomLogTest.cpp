/*
 * Checks the shared random generator and the log sink, both of which are state that outlives a
 * single test. The random tests therefore seed the generator before drawing, and the log test
 * installs its own sink and takes it out again.
 */
#include "engine/base/Log.h"
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RandomTest, SeedingMakesTheSharedGeneratorRepeatable) {
    engine::seedRandom(1234);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(engine::randomInt(0, 1000));
    engine::seedRandom(1234);
    std::vector<int> second;
    for (int i = 0; i < 20; ++i)
        second.push_back(engine::randomInt(0, 1000));
    EXPECT_EQ(first, second);
    engine::seedRandom(1234);
    // Comparing with a fresh std::mt19937 fixes both the engine type and the way the seed is
    // passed on.
    EXPECT_EQ(engine::random()(), std::mt19937(1234)());
}

TEST(RandomTest, RandomIntStaysWithinInclusiveBounds) {
    engine::seedRandom(7);
    bool sawMin = false, sawMax = false;
    // With four possible values, 2000 draws are ample to meet both ends, and the fixed seed makes
    // every run draw the same numbers.
    for (int i = 0; i < 2000; ++i) {
        const int v = engine::randomInt(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 3);
        sawMin |= v == 0;
        sawMax |= v == 3;
    }
    EXPECT_TRUE(sawMin);
    EXPECT_TRUE(sawMax);
    EXPECT_EQ(engine::randomInt(5, 5), 5);
}

TEST(LogTest, SinkReceivesOneLinePerMessageAtOrAboveTheLevel) {
    std::vector<std::string> lines;
    engine::setLogSink([&](engine::LogLevel, const std::string& tag, const std::string& message) {
        lines.push_back(tag + ": " + message);
    });
    engine::setLogLevel(engine::LogLevel::Info);
    GT_LOGD("T", "hidden %d", 1);
    GT_LOGI("T", "shown %d", 2);
    GT_LOGE("T", "two\nlines");
    // The sink holds a reference to the local lines, so it has to go before the test returns.
    engine::setLogSink({});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "T: shown 2");
    EXPECT_EQ(lines[1], "T: two lines");
}

} // namespace
