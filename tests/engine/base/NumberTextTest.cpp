// The shortest float text: exact for the values the settings hold, and always read back unchanged.
#include "engine/base/NumberText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace {

// One third needs eight digits: 0.3333333 would read back as a neighbouring float, while
// 0.33333334 gives the same one.
TEST(NumberTextTest, ShortestTextOfCommonValues) {
    const struct {
        float value;
        const char* text;
    } cases[] = {{0.1f, "0.1"},    {3.0f, "3"},     {-2.5f, "-2.5"},       {0.0f, "0"},
                 {1e30f, "1e+30"}, {0.75f, "0.75"}, {123456.0f, "123456"}, {1.0f / 3.0f, "0.33333334"}};
    for (const auto& c : cases)
        EXPECT_EQ(engine::shortestFloatText(c.value), c.text) << c.value;
}

TEST(NumberTextTest, EveryTextReadsBackAsTheSameFloat) {
    // These are the extremes of the float range, including the smallest denormal, and values with
    // no exact decimal form. 16777217 is 2^24 + 1, which a float cannot hold, so it is already
    // rounded to 16777216 before the text is made.
    const float values[] = {std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(),
                            16777217.0f,
                            0.3f,
                            1e-7f,
                            -123.456f,
                            2.0f / 3.0f};
    for (float v : values)
        EXPECT_EQ(std::strtof(engine::shortestFloatText(v).c_str(), nullptr), v) << v;
}

TEST(NumberTextTest, NonFiniteValuesWriteZero) {
    // Infinity and NaN are both replaced by a plain 0, so the text is a finite number even for
    // these inputs.
    EXPECT_EQ(engine::shortestFloatText(std::numeric_limits<float>::infinity()), "0");
    EXPECT_EQ(engine::shortestFloatText(std::numeric_limits<float>::quiet_NaN()), "0");
}

} // namespace
