// Pixels the browser decoded itself reach the texture cache as a file of their own form.
#include "engine/scene/RawImage.h"
#include "engine/scene/Texture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::ImageLimits;
using engine::rawImageFile;
using engine::readRawImage;

namespace {

// A small picture with every alpha level a soft edge has, and colour kept under alpha 0.
std::vector<uint8_t> softEdgePixels(int width, int height) {
    // Width is widened before the multiplication, so the byte count is worked out in std::size_t.
    // The picture needs at least one pixel, because the alpha of the first one is written below
    // without a check.
    std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<uint8_t>((i * 37 + i / 4 * 11) & 0xFF);
    // The first pixel becomes (0, 37, 74, 0): colour under zero alpha. A reader that clears or
    // premultiplies such pixels would no longer match the buffer.
    rgba[3] = 0;
    return rgba;
}

TEST(RawImage, AFileGivesBackItsPixelsAndSize) {
    const std::vector<uint8_t> pixels = softEdgePixels(5, 3);
    const std::vector<uint8_t> file = rawImageFile(5, 3, pixels);
    // The pixels are stored raw after the header, so a 5 x 3 picture adds exactly 60 bytes.
    // Unequal sides also show up a swap of width and height.
    ASSERT_EQ(file.size(), engine::RAW_IMAGE_HEADER + pixels.size());
    const engine::DecodedImage image = readRawImage(file.data(), file.size());
    ASSERT_TRUE(image.error.empty()) << image.error;
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(image.rgba, pixels);
}

TEST(RawImage, TheTextureDecoderReadsItAsItReadsAPng) {
    const std::vector<uint8_t> pixels = softEdgePixels(4, 4);
    const engine::Texture::Decoded image = engine::Texture::decode(rawImageFile(4, 4, pixels));
    ASSERT_TRUE(image.error.empty()) << image.error;
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.rgba, pixels);
    // A real PNG goes through the same entry point, to show that reading the raw form has not
    // displaced the ordinary one.
    const std::string png = testing_support::makePng(2, 3, 1, 2, 3, 4);
    const engine::Texture::Decoded fromPng =
        engine::Texture::decode(std::vector<uint8_t>(png.begin(), png.end()));
    EXPECT_TRUE(fromPng.error.empty()) << fromPng.error;
    EXPECT_EQ(fromPng.width, 2);
}

TEST(RawImage, TheGeneralDecoderDoesNotReadIt) {
    // Downloads are decoded as PNG or JPEG only; this form is the art loader's own.
    const std::vector<uint8_t> file = rawImageFile(2, 2, softEdgePixels(2, 2));
    const engine::DecodedImage image = engine::decodeImage(file.data(), file.size());
    EXPECT_FALSE(image.error.empty());
    EXPECT_TRUE(image.rgba.empty());
}

// A 2 x 2 picture needs 16 bytes, so 15 are refused. In the other two calls the buffer length
// alone would not give the mistake away: 0 x 2 does need no bytes, and 8 bytes are what 2 x 1
// would take, so the sides themselves must be checked.
TEST(RawImage, AWriterGivenTheWrongBufferWritesNothing) {
    EXPECT_TRUE(rawImageFile(2, 2, std::vector<uint8_t>(15)).empty());
    EXPECT_TRUE(rawImageFile(0, 2, {}).empty());
    EXPECT_TRUE(rawImageFile(2, -1, std::vector<uint8_t>(8)).empty());
}

// One damaged file, the limits to read it under, and a piece of text its error must contain. Empty
// braces for the limits leave them at their defaults.
struct DamagedCase : testing_support::NamedCase {
    std::vector<uint8_t> data;
    ImageLimits limits;
    const char* reason;
};

// Overwrites only the sizes in the header, width in bytes 8 to 11 and height in 12 to 15, lowest
// byte first: 3 becomes 03 00 00 00. The pixels stay as they were, and the file must hold at least
// 16 bytes.
std::vector<uint8_t> withSize(std::vector<uint8_t> file, uint32_t width, uint32_t height) {
    for (int i = 0; i < 4; ++i) {
        file[8 + i] = static_cast<uint8_t>(width >> (8 * i));
        file[12 + i] = static_cast<uint8_t>(height >> (8 * i));
    }
    return file;
}

// 3 x 2 pixels make 24 bytes after the header; the counts 23, 24 and 25 in the expected errors
// come from this.
const std::vector<uint8_t> GOOD = rawImageFile(3, 2, softEdgePixels(3, 2));

std::vector<uint8_t> cut(std::vector<uint8_t> file, std::size_t size) {
    file.resize(size);
    return file;
}

std::vector<uint8_t> longer(std::vector<uint8_t> file) {
    file.push_back(0);
    return file;
}

class DamagedRawImageTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedRawImageTest, IsRefusedWithAReasonAndNoPixels) {
    const DamagedCase& c = GetParam();
    const engine::DecodedImage image = readRawImage(c.data.data(), c.data.size(), c.limits);
    EXPECT_NE(image.error.find(c.reason), std::string::npos) << image.error;
    EXPECT_TRUE(image.rgba.empty());
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    // The texture decoder refuses it alike (one reason, no pixels, no crash).
    const engine::Texture::Decoded decoded = engine::Texture::decode(c.data, c.limits);
    EXPECT_FALSE(decoded.error.empty());
    EXPECT_TRUE(decoded.rgba.empty());
}

// The two cap cases each break one limit only. With {16, 5} the sides fit within 16 but 3 x 2 = 6
// pixels exceed 5; with {2, 1000} the pixels fit but the width of 3 exceeds 2. The cut at 15 takes
// the last byte of the height.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedRawImageTest,
    ::testing::Values(DamagedCase{"SignatureOnly", cut(GOOD, 8), {}, "not a decoded picture"},
                      DamagedCase{"HeaderCutShort", cut(GOOD, 15), {}, "not a decoded picture"},
                      DamagedCase{"PixelsCutShort", cut(GOOD, GOOD.size() - 1), {}, "holds 23 bytes"},
                      DamagedCase{"PixelsTooLong", longer(GOOD), {}, "holds 25 bytes"},
                      DamagedCase{"ZeroWidth", withSize(GOOD, 0, 6), {}, "bad size"},
                      DamagedCase{"ZeroHeight", withSize(GOOD, 6, 0), {}, "bad size"},
                      // A header that asks for gigabytes is refused before any pixel memory is given.
                      DamagedCase{
                          "HugeSides", withSize(GOOD, 0xFFFFFFFFu, 0xFFFFFFFFu), {}, "over the limit"},
                      DamagedCase{"OverThePixelCap", withSize(GOOD, 3, 2), {16, 5}, "over the limit"},
                      DamagedCase{"OverTheSideCap", withSize(GOOD, 3, 2), {2, 1000}, "over the limit"},
                      // The same size another way round does not fit the pixels it holds.
                      DamagedCase{"SizeOfOtherPixels", withSize(GOOD, 2, 2), {}, "holds 24 bytes"}),
    testing_support::CaseName());

} // namespace
