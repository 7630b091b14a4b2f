/*
 * Checks which keys of the 5 by 5 board count as neighbours, first with chosen pairs, then with
 * neighbour counts for all 25 keys, and last by swapping the two keys.
 */
#include "game/content/GameUtils.h"

#include <gtest/gtest.h>

using game::GameUtils;

TEST(BondRule, NamedPairs) {
    struct Pair {
        int a, b;
        bool bonded;
    };
    // Keys number row by row, five to a row: 0 and 6 are cells 0,0 and 1,1 and so touch, while 4
    // and 5 are 0,4 and 1,0, four columns apart.
    const Pair pairs[] = {
        // The ends of one row and the start of the next are not neighbours: no wrap-around.
        {4, 5, false},
        {9, 10, false},
        {14, 15, false},
        {19, 20, false},
        {5, 4, false},
        {20, 19, false},
        // Diagonals.
        {0, 6, true},
        {6, 12, true},
        {4, 8, true},
        {8, 4, true},
        {24, 18, true},
        // Straight neighbours.
        {0, 1, true},
        {0, 5, true},
        {12, 7, true},
        {12, 17, true},
        // Two apart.
        {0, 2, false},
        {0, 10, false},
        {0, 12, false},
        {12, 24, false},
        {2, 14, false},
        // Never bonded to itself.
        {0, 0, false},
        {12, 12, false},
        {24, 24, false},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(GameUtils::isBondValid(p.a, p.b), p.bonded) << p.a << " and " << p.b;
    }
}

TEST(BondRule, CornersHaveThreeNeighboursEdgesFiveAndInnerKeysEight) {
    // The key itself is among the 25 tried; it adds nothing, because a key is not bonded to
    // itself.
    auto neighbours = [](int key) {
        int n = 0;
        for (int other = 0; other < 25; ++other)
            n += GameUtils::isBondValid(key, other) ? 1 : 0;
        return n;
    };
    for (int corner : {0, 4, 20, 24})
        EXPECT_EQ(neighbours(corner), 3) << corner;
    // With four corners, these twelve edges and nine inner keys, each of the 25 keys is counted
    // once.
    for (int edge : {1, 2, 3, 5, 10, 15, 9, 14, 19, 21, 22, 23})
        EXPECT_EQ(neighbours(edge), 5) << edge;
    for (int inner : {6, 7, 8, 11, 12, 13, 16, 17, 18})
        EXPECT_EQ(neighbours(inner), 8) << inner;
}

TEST(BondRule, IsSymmetric) {
    for (int a = 0; a < 25; ++a)
        for (int b = 0; b < 25; ++b)
            EXPECT_EQ(GameUtils::isBondValid(a, b), GameUtils::isBondValid(b, a));
}
