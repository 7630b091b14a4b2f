// The browser build's stand-ins, checked natively: the stb_truetype font against FreeType (widths and
// line metrics of a few strings, as Label lays them out), and the small XML reader on every sprite
// sheet of the asset tree and on malformed text.
#include "engine/backends/web/compat/pugixml.hpp"
#include "tests/web/native/FontMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const std::string FONT = std::string(GT_ASSET_DIR) + "/fonts/Roboto-Bold.ttf";

TEST(WebFontTest, MetricsMatchFreeType) {
    if (!std::filesystem::exists(FONT)) GTEST_SKIP() << "no " << FONT << " (install fonts-roboto-unhinted)";
    const struct {
        const char* text;
        int pixels;
    } cases[] = {{"Glyph Trail", 40},
                 {"Terms of Service", 28},
                 {"Stage 1 Completed!", 64},
                 {"WAVY kerning AV", 96},
                 {"0123456789:", 22}};
    for (const auto& c : cases) {
        const fontmeasure::Metrics ft = fontmeasure::measureWithFreeType(FONT, c.text, c.pixels);
        const fontmeasure::Metrics stb = fontmeasure::measureWithStb(FONT, c.text, c.pixels);
        ASSERT_TRUE(ft.ok && stb.ok) << c.text;
        // Linear advances are the font's own numbers scaled: equal up to rounding of 16.16 pixels.
        EXPECT_NEAR(stb.width, ft.width, 0.01f * std::strlen(c.text)) << c.text << " at " << c.pixels;
        EXPECT_NEAR(stb.ascender, ft.ascender, 1.0f) << c.text << " at " << c.pixels;
        EXPECT_NEAR(stb.lineHeight, ft.lineHeight, 1.0f) << c.text << " at " << c.pixels;
        // The rasterisers differ in anti-aliasing, not in how much of the glyphs they fill.
        EXPECT_NEAR(stb.ink, ft.ink, 0.03f * ft.ink) << c.text << " at " << c.pixels;
        EXPECT_EQ(stb.kerning, ft.kerning);
    }
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Frames of a property-list sheet, walked as the sheet reader walks them.
int frameCount(const pugi::xml_document& doc) {
    const pugi::xml_node root = doc.child("plist").child("dict");
    pugi::xml_node frames;
    for (pugi::xml_node k = root.child("key"); k; k = k.next_sibling("key"))
        if (std::string(k.child_value()) == "frames") frames = k.next_sibling();
    int count = 0;
    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key"))
        if (std::string(k.next_sibling().name()) == "dict") ++count;
    return count;
}

TEST(WebXmlTest, ReadsEverySpriteSheet) {
    int sheets = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(GT_ASSET_DIR)) {
        if (entry.path().extension() != ".plist") continue;
        const std::string text = readFile(entry.path());
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(text.data(), text.size())) << entry.path();
        // Every frame entry the text holds is reached by the walk.
        const std::string frameKey = "<key>frame</key>";
        int keysInFrames = 0;
        for (std::size_t at = text.find(frameKey); at != std::string::npos; at = text.find(frameKey, at + 1))
            ++keysInFrames;
        EXPECT_EQ(frameCount(doc), keysInFrames) << entry.path();
        ++sheets;
    }
    EXPECT_GT(sheets, 0);
}

TEST(WebXmlTest, DecodesTextAndRefusesMalformedDocuments) {
    pugi::xml_document doc;
    const std::string good = "<?xml version=\"1.0\"?><!DOCTYPE plist><!-- a > b --><plist version=\"1.0\">"
                             "<dict><key>a &amp; b</key><true/><string> x&lt;y </string></dict></plist>";
    ASSERT_TRUE(doc.load_buffer(good.data(), good.size()));
    const pugi::xml_node dict = doc.child("plist").child("dict");
    EXPECT_STREQ(dict.child("key").child_value(), "a & b");
    EXPECT_STREQ(dict.child("key").next_sibling().name(), "true");
    EXPECT_STREQ(dict.child("key").next_sibling("string").child_value(), " x<y ");
    EXPECT_FALSE(dict.child("missing"));

    const std::string bad[] = {"",
                               "<plist>",
                               "<a></b>",
                               "<a>&bogus;</a>",
                               "text",
                               "<a><!-- open</a>",
                               "</a>",
                               "<a x=\"1></a>",
                               std::string(100, '<') + "a"};
    for (const std::string& text : bad) {
        pugi::xml_document broken;
        const pugi::xml_parse_result result = broken.load_buffer(text.data(), text.size());
        EXPECT_FALSE(result) << text;
        EXPECT_STRNE(result.description(), "") << text;
        EXPECT_FALSE(broken.child("a")) << text;
    }
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += "<a>";
    EXPECT_FALSE(doc.load_buffer(deep.data(), deep.size()));
}

} // namespace
