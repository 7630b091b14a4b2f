/*
 * Checks how a requested label size becomes one of three fonts plus a scale, and that a label
 * keeps and measures its text. Each test runs twice, once for each value of the flag handed to
 * VGame's init().
 */
#include "game/ui/VLabel.h"

#include "game/core/VGame.h"

#include "tests/support/HeadlessApp.h"
#include "tests/support/TestContext.h"

#include <gtest/gtest.h>

namespace {

class VLabelTest : public ::testing::TestWithParam<bool> {
protected:
    // Runs after app and context are constructed, so the engine and its context exist before VGame
    // is initialised.
    VLabelTest() { game::VGame::getInstance()->init(1, 3, 0.9f, GetParam()); }
    testing_support::HeadlessApp app;
    testing_support::TestContext context{app.engine()};
};

struct SizeCase {
    float size;
    int slot; // 0 small, 1 medium, 2 large
    float scale;
};

TEST_P(VLabelTest, PicksTheFontSlotAndScaleBySize) {
    game::VGame& vgame = *game::VGame::getInstance();
    const std::string fonts[3] = {vgame.getSmallFont(), vgame.getMediumFont(), vgame.getLargeFont()};
    // The scale is the size divided by the font's own 24, 48 or 96. A font is stretched up to 1.25
    // before the next takes over: 30 is 30/24 on the small one, 31 is already 31/48 on the medium.
    const SizeCase cases[] = {
        {60, 1, 1.25f},         {86, 2, 86.0f / 96.0f}, {30, 0, 1.25f},           {24, 0, 1.0f},
        {31, 1, 31.0f / 48.0f}, {61, 2, 61.0f / 96.0f}, {100, 2, 100.0f / 96.0f},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.size);
        game::VLabel* label = game::VLabel::create("", c.size);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getFontFile(), fonts[c.slot]);
        EXPECT_FLOAT_EQ(label->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(label->getScaleY(), c.scale);
        EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    }
}

TEST_P(VLabelTest, KeepsTheTextAndMeasuresIt) {
    game::VLabel* label = game::VLabel::create("Exit Puzzle?", 100);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Exit Puzzle?");
    EXPECT_GT(label->getContentSize().width, 0);
}

INSTANTIATE_TEST_SUITE_P(StandardAndHD, VLabelTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "HD" : "Standard"; });

} // namespace
