// The portable bounded draw behind randomInt and the shuffles: a seed gives the same numbers with
// every C++ library (the browser build's libc++ and the desktop's libstdc++), and draws are uniform.
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

TEST(UniformBelowTest, ASeedGivesTheSameDrawsEverywhere) {
    // MT19937 is fixed by the standard; these draws follow from it and the rejection rule alone.
    std::mt19937 generator(42);
    std::vector<uint32_t> draws;
    for (int i = 0; i < 8; ++i)
        draws.push_back(engine::uniformBelow(generator, 10));
    EXPECT_EQ(draws, (std::vector<uint32_t>{2, 7, 6, 4, 6, 5, 0, 4}));
}

TEST(UniformBelowTest, DrawsStayBelowTheBoundAndSpreadEvenly) {
    std::mt19937 generator(7);
    EXPECT_EQ(engine::uniformBelow(generator, 1), 0u);
    EXPECT_EQ(engine::uniformBelow(generator, 0), 0u);
    std::array<int, 3> counts{};
    constexpr int DRAWS = 30000;
    for (int i = 0; i < DRAWS; ++i) {
        const uint32_t v = engine::uniformBelow(generator, 3);
        ASSERT_LT(v, 3u);
        ++counts[v];
    }
    for (int count : counts)
        EXPECT_NEAR(count, DRAWS / 3, DRAWS / 3 * 0.05);
}

TEST(UniformBelowTest, RandomIntCoversTheWholeIntRange) {
    engine::seedRandom(3);
    for (int i = 0; i < 100; ++i) {
        const int v = engine::randomInt(-5, 5);
        EXPECT_GE(v, -5);
        EXPECT_LE(v, 5);
    }
    // The widest span wraps no arithmetic.
    engine::randomInt(INT32_MIN, INT32_MAX);
}

} // namespace
