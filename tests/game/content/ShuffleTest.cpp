/*
 * Checks GameUtils::shuffle both with a generator passed in and with the shared one it falls back
 * on. The tests predict results by running a second generator from the same state, and compare
 * generator states as text to see how much was drawn.
 */
#include "game/content/GameUtils.h"

#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <sstream>

using game::GameUtils;

namespace {

// Streaming an mt19937 writes its whole internal state, so equal strings mean that both generators
// will produce the same numbers from here on.
std::string state(const std::mt19937& generator) {
    std::ostringstream out;
    out << generator;
    return out.str();
}

std::vector<int> iota(int n) {
    std::vector<int> v(n);
    std::iota(v.begin(), v.end(), 0);
    return v;
}

} // namespace

TEST(Shuffle, TheSameGeneratorStateGivesTheSameShuffle) {
    std::mt19937 a, b; // both at the default seed
    // The generators are not reset between rounds, so a difference in the number of draws would
    // also show up in later rounds.
    for (int round = 0; round < 20; ++round) {
        std::vector<int> x = iota(12), y = iota(12);
        GameUtils::shuffle(x, a);
        GameUtils::shuffle(y, b);
        EXPECT_EQ(x, y);
        std::vector<int> sorted = x;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, iota(12)); // a permutation
    }
}

TEST(Shuffle, WalksForwardSwappingWithAnElementFromItselfOn) {
    // Two elements: one draw from {0, 1} decides; the same draw on a twin generator predicts it.
    std::mt19937 generator(77), twin(77);
    for (int round = 0; round < 50; ++round) {
        std::vector<int> v{0, 1};
        GameUtils::shuffle(v, generator);
        // The twin must draw exactly once per round to stay in step with the shuffle. A draw of 0
        // leaves the first element in place, a draw of 1 swaps it with the second.
        const bool swapped = engine::uniformBelow(twin, 2) == 1;
        EXPECT_EQ(v, swapped ? (std::vector<int>{1, 0}) : (std::vector<int>{0, 1}));
    }
    // Zero and one elements draw nothing.
    std::mt19937 untouched;
    std::vector<int> none, one{5};
    GameUtils::shuffle(none, untouched);
    GameUtils::shuffle(one, untouched);
    EXPECT_EQ(state(untouched), state(std::mt19937{}));
}

TEST(Shuffle, EveryOrderOfThreeComesUpAboutEquallyOften) {
    std::mt19937 generator;
    std::map<std::vector<int>, int> seen;
    const int rounds = 6000;
    for (int i = 0; i < rounds; ++i) {
        std::vector<int> v = iota(3);
        GameUtils::shuffle(v, generator);
        ++seen[v];
    }
    ASSERT_EQ(seen.size(), 6u);
    // Three elements have 6 orders, so 6000 rounds give about 1000 each. The band of 150 either
    // way is roughly five standard deviations.
    for (const auto& [order, n] : seen) {
        EXPECT_GT(n, 850);
        EXPECT_LT(n, 1150);
    }
}

TEST(Shuffle, TheSharedGeneratorIsOneObjectThatSeedingTheEngineLeavesAlone) {
    EXPECT_EQ(&GameUtils::shuffleEngine(), &GameUtils::shuffleEngine());
    const std::string before = state(GameUtils::shuffleEngine());
    engine::seedRandom(1234);
    engine::randomInt(0, 25);
    EXPECT_EQ(state(GameUtils::shuffleEngine()), before);
    // Shuffling without a generator draws from the shared one.
    std::mt19937 copy = GameUtils::shuffleEngine();
    std::vector<int> expected = iota(10), actual = iota(10);
    GameUtils::shuffle(expected, copy);
    GameUtils::shuffle(actual);
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(state(GameUtils::shuffleEngine()), state(copy));
}
