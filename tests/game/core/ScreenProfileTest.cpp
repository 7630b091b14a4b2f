/*
 * Checks how a frame size in pixels becomes a screen profile, and how the HD flag of that profile
 * picks the bitmap fonts. The ratio r of height to width selects the screen type against the
 * thresholds 2.0, 1.75, 1.6 and 1.5, and the width alone decides between the standard and HD
 * resources. A table walks both sides of the thresholds through the frame-size entry point, and a
 * further test passes the ratio in directly. The tests share no state and can run in any order.
 */
#include "game/core/ScreenProfile.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

using game::ScreenProfile;

struct ProfileCase {
    float width, height; // frame in pixels
    // Runs from 0 for the tallest frames (r of 2.0 or more) to 4 for every r below 1.5.
    int screenType;
    // With types 0 to 2 it follows the frame, height * 800 / width: 1600 * 800 / 720 = 1777.78.
    // Types 3 and 4 have fixed heights, so 10000x15999 gives 1200 and not 1279.92.
    float designHeight;
    float scale;
};

class ScreenProfileTable : public testing::TestWithParam<ProfileCase> {};

TEST_P(ScreenProfileTable, PicksTheProfileOfTheRatio) {
    const ProfileCase& c = GetParam();
    const ScreenProfile profile = game::selectScreenProfileForFrame(c.width, c.height);
    EXPECT_EQ(profile.screenType, c.screenType);
    EXPECT_FLOAT_EQ(profile.designWidth, 800.0f);
    EXPECT_FLOAT_EQ(profile.designHeight, c.designHeight);
    EXPECT_FLOAT_EQ(profile.scale, c.scale);
}

// A ratio equal to a threshold belongs to the taller profile: 800x1400 is exactly 1.75 and gives
// type 1, while 1000x1749 is 1.749 and gives type 2. The 0x0 frame has no ratio at all, yet must
// still end in the last profile.
INSTANTIATE_TEST_SUITE_P(Edges, ScreenProfileTable,
                         testing::Values(ProfileCase{720, 1600, 0, 1777.7778f, 1.0f}, // r 2.22
                                         ProfileCase{540, 1080, 0, 1600.0f, 1.0f},    // r exactly 2.0
                                         ProfileCase{1000, 1999, 1, 1599.2f, 1.0f},   // just under 2.0
                                         ProfileCase{800, 1400, 1, 1400.0f, 1.0f},    // r exactly 1.75
                                         ProfileCase{1000, 1749, 2, 1399.2f, 1.0f},   // just under 1.75
                                         ProfileCase{800, 1280, 2, 1280.0f, 1.0f},    // r exactly 1.6
                                         ProfileCase{10000, 15999, 3, 1200.0f, 0.9f}, // r 1.5999
                                         ProfileCase{800, 1200, 3, 1200.0f, 0.9f},    // r exactly 1.5
                                         ProfileCase{1000, 1499, 4, 1064.0f, 0.775f}, // just under 1.5
                                         ProfileCase{768, 1024, 4, 1064.0f, 0.775f},  // r 1.33
                                         ProfileCase{1920, 1080, 4, 1064.0f, 0.775f}, // landscape, r < 1
                                         ProfileCase{0, 0, 4, 1064.0f, 0.775f}),
                         [](const auto& info) {
                             return testing_support::indexedName(
                                 info.index, std::to_string(static_cast<int>(info.param.width)) + "x" +
                                                 std::to_string(static_cast<int>(info.param.height)));
                         }); // no frame at all

// 1.6 has no exact binary form, unlike 2.0, 1.75 and 1.5, so the value at that threshold depends
// on the precision used. 1.6f must still count as having reached it.
TEST(ScreenProfile, RatioIsComparedInSinglePrecision) {
    EXPECT_EQ(game::selectScreenProfile(2.0f, 540).screenType, 0);
    EXPECT_EQ(game::selectScreenProfile(1.75f, 800).screenType, 1);
    EXPECT_EQ(game::selectScreenProfile(1.6f, 800).screenType, 2);
    EXPECT_EQ(game::selectScreenProfile(1.5999f, 800).screenType, 3);
    EXPECT_EQ(game::selectScreenProfile(1.5f, 800).screenType, 3);
    EXPECT_EQ(game::selectScreenProfile(0.5f, 800).screenType, 4);
}

TEST(ScreenProfile, HdStartsAbove800PixelsWide) {
    const ScreenProfile standard = game::selectScreenProfileForFrame(800, 1200);
    EXPECT_FALSE(standard.hd);
    EXPECT_EQ(standard.resolutionDirectory, "w800");
    EXPECT_FLOAT_EQ(standard.contentScaleFactor, 1.0f);

    // 801 * 1.5 = 1201.5 keeps the ratio at exactly 1.5, so only the width differs from the
    // 800x1200 frame above.
    const ScreenProfile hd = game::selectScreenProfileForFrame(801, 1201.5f);
    EXPECT_TRUE(hd.hd);
    EXPECT_EQ(hd.resolutionDirectory, "w1600");
    EXPECT_FLOAT_EQ(hd.contentScaleFactor, 2.0f);
}

TEST(ScreenProfile, HdFrameOfRatioOneAndAHalf) {
    const ScreenProfile profile = game::selectScreenProfileForFrame(1600, 2400);
    EXPECT_EQ(profile.screenType, 3);
    EXPECT_FLOAT_EQ(profile.scale, 0.9f);
    EXPECT_TRUE(profile.hd);
    // Passes the flag on from the profile, so the test covers the path from frame size to font
    // files. The HD sizes are twice the standard ones.
    const game::FontSet fonts = game::fontsFor(profile.hd);
    EXPECT_EQ(fonts.small, "bmfonts/font-48.fnt");
    EXPECT_EQ(fonts.medium, "bmfonts/font-96.fnt");
    EXPECT_EQ(fonts.large, "bmfonts/font-192.fnt");
}

TEST(ScreenProfile, StandardFonts) {
    const game::FontSet fonts = game::fontsFor(false);
    EXPECT_EQ(fonts.small, "bmfonts/font-24.fnt");
    EXPECT_EQ(fonts.medium, "bmfonts/font-48.fnt");
    EXPECT_EQ(fonts.large, "bmfonts/font-96.fnt");
}

} // namespace
