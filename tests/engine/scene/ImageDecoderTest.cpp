#include "engine/scene/ImageDecoder.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using engine::decodeImage;
using engine::ImageLimits;
using engine::readImageSize;
using namespace testing_support;

namespace {

const uint8_t* bytes(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

TEST(ImageDecoder, APngDecodesToItsPixels) {
    const std::string png = makePng(3, 2, 10, 20, 30, 40);
    const engine::DecodedImage image = decodeImage(bytes(png), png.size());
    ASSERT_TRUE(image.error.empty()) << image.error;
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    ASSERT_EQ(image.rgba.size(), 3u * 2 * 4);
    EXPECT_EQ(image.rgba[4], 10);
    EXPECT_EQ(image.rgba[7], 40);
}

struct RefusedCase : testing_support::NamedCase {
    std::string data;
    ImageLimits limits;
    const char* reason = ""; // a part of the error text, when the reason matters
};

class RefusedImageTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedImageTest, IsRefusedWithAReasonAndNoPixels) {
    const RefusedCase& c = GetParam();
    const engine::DecodedImage image = decodeImage(bytes(c.data), c.data.size(), c.limits);
    EXPECT_FALSE(image.error.empty());
    EXPECT_NE(image.error.find(c.reason), std::string::npos) << image.error;
    EXPECT_TRUE(image.rgba.empty());
    EXPECT_EQ(image.width, 0);
}

const ImageLimits POPUP{1024, 1024 * 1024};
const char* const OVER_THE_LIMIT = "over the limit";

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedImageTest,
    ::testing::Values(
        // Formats the game does not read (a 16-bit PGM read past its buffer in the general decoder).
        RefusedCase{"Pgm16", makePgm16(4, 3), {}},
        RefusedCase{"Bmp", std::string("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0", 14), {}},
        // Damaged chunks of a PNG that would otherwise decode.
        RefusedCase{"BadHeaderChecksum", breakPngChunk(makePng(4, 4), 0), {}},
        RefusedCase{"BadDataChecksum", breakPngChunk(makePng(4, 4), 1), {}},
        RefusedCase{"CutShort", makePng(4, 4).substr(0, 40), {}},
        // Headers that ask for more than the cap, refused before any pixel memory is asked for.
        RefusedCase{"PngBomb", makePngHeaderOnly(16384, 16384), {}, OVER_THE_LIMIT},
        // One side over the cap, each way, with the pixel count well within its budget: whole pictures
        // that would decode, so only the cap refuses them.
        RefusedCase{"PngTooWideForThePopupCap", makePng(1025, 16), POPUP, OVER_THE_LIMIT},
        RefusedCase{"PngTooTallForThePopupCap", makePng(16, 1025), POPUP, OVER_THE_LIMIT},
        RefusedCase{"JpegTooWideForThePopupCap", makeJpegHeaderOnly(1025, 16), POPUP, OVER_THE_LIMIT},
        RefusedCase{"JpegTooTallForThePopupCap", makeJpegHeaderOnly(16, 1025), POPUP, OVER_THE_LIMIT},
        RefusedCase{"PngTooWideForTheDefaultCap", makePng(16385, 1), {}, OVER_THE_LIMIT},
        RefusedCase{"PngTooTallForTheDefaultCap", makePng(1, 16385), {}, OVER_THE_LIMIT},
        // Both sides within the cap, the pixel count over it.
        RefusedCase{"PngOverThePixelCap", makePng(1024, 1025), {1100, 1024 * 1024}, OVER_THE_LIMIT},
        RefusedCase{"JpegBomb", makeJpegHeaderOnly(16384, 16384), POPUP, OVER_THE_LIMIT},
        RefusedCase{"HugePngOfValidChecksums", makePngHeaderOnly(0x7FFFFFFF, 0x7FFFFFFF), {}},
        // A Huffman table whose code counts add up to more than 256 symbols.
        RefusedCase{"JpegHuffmanOverflow",
                    std::string("\xFF\xD8\xFF\xC4\x00\x13\x00", 7) + std::string(16, '\x20') +
                        makeJpegHeaderOnly(8, 8).substr(2),
                    {}},
        // A scan decoded with an AC table the file never defines.
        RefusedCase{"JpegScanWithAnUndefinedTable",
                    std::string("\xFF\xD8\xFF\xC4\x00\x14\x00\x01", 8) + std::string(15, '\0') +
                        std::string(1, '\0') + makeJpegHeaderOnly(8, 8).substr(2) +
                        std::string("\xFF\xDA\x00\x08\x01\x01\x01\x00\x3F\x00\x12\x34\xFF\xD9", 14),
                    {}},
        RefusedCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The caps refuse only what is over them: a picture exactly at a side's cap decodes, whichever side.
TEST(ImageDecoder, APictureAtTheSideCapDecodesEitherWay) {
    const std::pair<int, int> sizes[] = {{1024, 4}, {4, 1024}};
    for (const auto& [width, height] : sizes) {
        const std::string png = makePng(width, height);
        const engine::DecodedImage image = decodeImage(bytes(png), png.size(), POPUP);
        EXPECT_TRUE(image.error.empty()) << width << "x" << height << ": " << image.error;
        EXPECT_EQ(image.width, width);
        EXPECT_EQ(image.height, height);
    }
}

TEST(ImageDecoder, TheSizeIsReadWithoutDecoding) {
    int width = 0, height = 0;
    std::string error;
    const std::string png = makePngHeaderOnly(16384, 16384);
    EXPECT_TRUE(readImageSize(bytes(png), png.size(), width, height, error)) << error;
    EXPECT_EQ(width, 16384);
    EXPECT_EQ(height, 16384);
    const std::string jpeg = makeJpegHeaderOnly(640, 480);
    EXPECT_TRUE(readImageSize(bytes(jpeg), jpeg.size(), width, height, error)) << error;
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
}

} // namespace
