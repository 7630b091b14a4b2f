/*
 * Checks the BMFont text parser on in-memory strings, then the font cache and the font files of
 * the asset tree. Many inputs come from one small valid font text with a single piece swapped, so
 * a failing case points at the field that was changed. A table of malformed texts feeds one
 * parameterised test, which also looks at the log and at the state the output is left in. Tests
 * that install their own log sink put an empty one back afterwards, because the sink is shared by
 * the tests that follow.
 */
#include "engine/scene/BMFont.h"
#include "SceneTestFiles.h"
#include "engine/base/Log.h"
#include "tests/support/CaseNames.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using engine::BMFontData;

TEST(BMFontParseTest, ReadsMetricsPagesGlyphsAndKerning) {
    BMFontData font;
    ASSERT_TRUE(engine::parseBMFont(scene_test::tinyFontText(), font));
    EXPECT_EQ(font.size, 16);
    EXPECT_EQ(font.lineHeight, 16);
    EXPECT_EQ(font.base, 12);
    EXPECT_EQ(font.pages, std::vector<std::string>{"tiny.png"});
    ASSERT_EQ(font.glyphs.size(), 5u);
    // The lookup with at() throws when the glyph is absent, so a lost glyph fails here instead of
    // comparing default values.
    const engine::BMFontGlyph& b = font.glyphs.at('B');
    EXPECT_EQ(b.rect, engine::Rect(10, 0, 8, 12));
    EXPECT_EQ(b.xOffset, 1);
    EXPECT_EQ(b.yOffset, 2);
    EXPECT_EQ(b.xAdvance, 20);
    EXPECT_EQ(font.kernings.at({'A', 'B'}), -3);
}

TEST(BMFontParseTest, AcceptsWindowsLineEndsAndAMissingFinalNewline) {
    std::string text = scene_test::tinyFontText();
    std::string crlf;
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    // The text is taken to end in a line break, by now two characters long: the first pop drops
    // the line feed, the second the carriage return.
    crlf.pop_back(); // no final line break
    crlf.pop_back();
    BMFontData font;
    ASSERT_TRUE(engine::parseBMFont(crlf, font));
    EXPECT_EQ(font.kernings.size(), 1u);
}

// The first value in the braces goes to the base, which holds the case name; the second is the
// font text to parse.
struct MalformedCase : testing_support::NamedCase {
    std::string text;
};

// Swaps the first match only and returns the text unchanged when nothing matches. A malformed case
// whose search string no longer occurs in the sample therefore parses as a valid font and fails
// its test.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(BMFontParseTest, FractionalAdvancesAreRoundedAndWindowsPagePathsGiveTheirFileName) {
    const std::string tiny = scene_test::tinyFontText();
    struct Case {
        std::string from, to;
        char32_t glyph;
        int advance;
        const char* page;
    };
    // Halves round away from zero: 19.5 gives 20 and -2.5 gives -3, while 20.49 drops to 20. The
    // path rows cover a drive with backslashes, a drive with forward slashes and a network share,
    // and all three come down to tiny.png.
    for (const Case& c : std::vector<Case>{
             {"xadvance=20", "xadvance=19.5", 'B', 20, "tiny.png"},
             {"xadvance=20", "xadvance=20.49", 'B', 20, "tiny.png"},
             {"xadvance=10", "xadvance=-2.5", 'A', -3, "tiny.png"},
             {"file=\"tiny.png\"", "file=\"C:\\Fonts\\out\\tiny.png\"", 'A', 10, "tiny.png"},
             {"file=\"tiny.png\"", "file=\"D:/art/tiny.png\"", 'A', 10, "tiny.png"},
             {"file=\"tiny.png\"", "file=\"\\\\server\\share\\tiny.png\"", 'A', 10, "tiny.png"},
         }) {
        BMFontData font;
        ASSERT_TRUE(engine::parseBMFont(replaced(tiny, c.from, c.to), font)) << c.to;
        EXPECT_EQ(font.glyphs.at(c.glyph).xAdvance, c.advance) << c.to;
        EXPECT_EQ(font.pages, std::vector<std::string>{c.page}) << c.to;
    }
    // The file name of a Windows path still has to be a safe name.
    BMFontData font;
    // Cutting at the last backslash leaves "..", which must be refused although the full path
    // named a drive.
    EXPECT_FALSE(engine::parseBMFont(replaced(tiny, "file=\"tiny.png\"", "file=\"C:\\fonts\\..\""), font));
    // A fraction is accepted, but the whole value has to be a number, so "20.x" is not read as 20.
    EXPECT_FALSE(engine::parseBMFont(replaced(tiny, "xadvance=20", "xadvance=20.x"), font));
}

class BMFontMalformedTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(BMFontMalformedTest, IsRejectedWithOneLogLine) {
    std::vector<std::string> lines;
    // The sink captures the local vector by reference, so it has to be removed before the vector
    // goes out of scope.
    engine::setLogSink(
        [&](engine::LogLevel, const std::string&, const std::string& m) { lines.push_back(m); });
    BMFontData font;
    font.lineHeight = 99; // the output is reset on failure
    const bool ok = engine::parseBMFont(GetParam().text, font);
    engine::setLogSink({});
    EXPECT_FALSE(ok);
    // Exactly one line: a silent refusal fails the test, and so does a parser that reports the
    // same bad input twice.
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_TRUE(font.glyphs.empty());
    EXPECT_EQ(font.lineHeight, 0);
}

const std::string tiny = scene_test::tinyFontText();

// The binary text passes its length because it starts with a zero byte, which would otherwise end
// the string at once. The huge line height, 20 digits long, does not fit in 64 bits, and 1114112
// is one past the last Unicode code point, 0x10FFFF. The duplicate page is a second id 0 inserted
// before the chars line. Case names become part of the test names, so they must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Inputs, BMFontMalformedTest,
    testing::Values(
        MalformedCase{"empty", ""}, MalformedCase{"binary", std::string("\0\xff\xfe\n\x01", 5)},
        MalformedCase{"noCommon", replaced(tiny, "common lineHeight=16 base=12", "uncommon")},
        MalformedCase{"zeroLineHeight", replaced(tiny, "lineHeight=16", "lineHeight=0")},
        MalformedCase{"hugeLineHeight", replaced(tiny, "lineHeight=16", "lineHeight=99999999999999999999")},
        MalformedCase{"textLineHeight", replaced(tiny, "lineHeight=16", "lineHeight=abc")},
        MalformedCase{"unterminatedQuote", replaced(tiny, "file=\"tiny.png\"", "file=\"tiny.png")},
        MalformedCase{"noPage", replaced(tiny, "page id=0 file=\"tiny.png\"", "")},
        MalformedCase{"pageOutsideTree", replaced(tiny, "tiny.png", "../../etc/passwd")},
        MalformedCase{"absolutePage", replaced(tiny, "tiny.png", "/etc/passwd")},
        MalformedCase{"duplicatePage",
                      replaced(tiny, "chars count", "page id=0 file=\"b.png\"\nchars count")},
        MalformedCase{"pageCountTooBig", replaced(tiny, "pages=1", "pages=2")},
        MalformedCase{"glyphOnMissingPage", replaced(tiny, "xadvance=20 page=0", "xadvance=20 page=3")},
        MalformedCase{"negativeWidth", replaced(tiny, "width=8", "width=-8")},
        MalformedCase{"glyphOutsidePage", replaced(tiny, "x=20 y=0", "x=60 y=0")},
        MalformedCase{"codepointTooLarge", replaced(tiny, "char id=87", "char id=1114112")},
        MalformedCase{"missingAdvance", replaced(tiny, "xadvance=30", "")},
        MalformedCase{"trailingJunkNumber", replaced(tiny, "xadvance=30", "xadvance=30px")},
        MalformedCase{"badKerning", replaced(tiny, "amount=-3", "amount=")},
        MalformedCase{"noGlyphs", "common lineHeight=16 base=12 pages=1\npage id=0 file=\"a.png\"\n"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(BMFontParseTest, SurvivesEveryTruncationOfAValidFont) {
    // A damaged download is most often cut short: every prefix parses or is refused, never crashes.
    engine::setLogSink([](engine::LogLevel, const std::string&, const std::string&) {});
    int accepted = 0;
    // Runs from the empty prefix up to and including the whole text, so the last round parses the
    // undamaged font.
    for (std::size_t n = 0; n <= tiny.size(); ++n) {
        BMFontData font;
        // The view ends at n while the characters behind it go on, so a parser that reads past the
        // given length would see text it was not handed.
        if (engine::parseBMFont(std::string_view(tiny).substr(0, n), font)) {
            ++accepted;
            EXPECT_GT(font.lineHeight, 0);
            EXPECT_FALSE(font.glyphs.empty());
        }
    }
    engine::setLogSink({});
    EXPECT_GT(accepted, 0);
}

// The cache is emptied first so that the font comes from the file written here. This test writes
// no tiny.png, so the page check concerns the path alone.
TEST(BMFontLoadTest, LoadsOnceThroughTheFileLookupAndResolvesPagesNextToTheFont) {
    testing_support::HeadlessApp app;
    app.engine().bmFontCache().clear();
    std::filesystem::create_directories(app.writableDir() + "fonts");
    scene_test::writeText(app, "fonts/tiny.fnt", scene_test::tinyFontText());
    scene_test::searchWritableDir(app);
    engine::BMFont* font = app.engine().bmFontCache().load("fonts/tiny.fnt");
    ASSERT_NE(font, nullptr);
    // Comparing pointers shows that the second load returns the same object rather than an equal
    // copy.
    EXPECT_EQ(app.engine().bmFontCache().load("fonts/tiny.fnt"), font);
    EXPECT_EQ(font->pagePaths(), std::vector<std::string>{"fonts/tiny.png"});
    engine::setLogSink([](engine::LogLevel, const std::string&, const std::string&) {});
    EXPECT_EQ(app.engine().bmFontCache().load("fonts/none.fnt"), nullptr);
    engine::setLogSink({});
    app.engine().bmFontCache().clear();
}

TEST(BMFontLoadTest, EveryFontOfTheAssetTreeParses) {
    const std::filesystem::path dir = std::filesystem::path(GT_ASSET_DIR) / "bmfonts";
    // The skip returns from the test, so the directory iterator below is not built on a missing
    // folder, where it would throw.
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no bitmap fonts in the asset tree yet";
    int fonts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".fnt") continue;
        // Binary mode keeps the line ends as they are in the file, so the parser meets them
        // unconverted.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        BMFontData font;
        EXPECT_TRUE(engine::parseBMFont(text.str(), font)) << entry.path();
        EXPECT_TRUE(font.glyphs.count('A')) << entry.path();
        for (const std::string& page : font.pages)
            EXPECT_TRUE(std::filesystem::exists(dir / page)) << entry.path() << " page " << page;
        ++fonts;
    }
    if (fonts == 0) GTEST_SKIP() << "no .fnt files yet";
}

} // namespace
