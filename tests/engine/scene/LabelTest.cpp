/*
 * Checks label layout and drawing for bitmap fonts, through a tiny font the fixture writes, and
 * for TrueType fonts, through an installed Roboto file. The tiny font's metrics are known, so its
 * sizes and glyph boxes can be compared exactly, while the TrueType tests lean on ratios, bounds
 * and counts. Layout is read straight from the label; drawing needs the label in the running scene
 * and a step, after which the last frame's records are examined. Font caches belong to an engine,
 * which the final test shows with two engines in turn.
 */
#include "engine/scene/Label.h"
#include "SceneTestFiles.h"
#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/base/Log.h"
#include "engine/scene/BMFont.h"
#include "engine/scene/Scene.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

using engine::Label;
using engine::Size;
using engine::TextHAlignment;
using engine::TextVAlignment;

// An absolute path, found without the engine's search paths; the TrueType tests need the font
// installed there.
constexpr const char* ROBOTO = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf";

class LabelTest : public testing::Test {
protected:
    testing_support::HeadlessApp app;
    engine::Scene* scene = nullptr;
    void SetUp() override {
        app.engine().bmFontCache().clear();
        app.engine().setContentScaleFactor(1);
        // Has to come before any call of tiny(), which finds the font by name. The metrics the
        // tests count on: 'A' advances 10, 'B' 20 and 'W' 30, a line is 16 high, and 'A' followed
        // by 'B' is pulled together by 3.
        scene_test::writeTinyFont(app);
        scene = engine::Scene::create();
        app.engine().runWithScene(scene);
    }
    void TearDown() override { app.engine().bmFontCache().clear(); }
    Label* tiny(const std::string& text) {
        Label* label = Label::createWithBMFont("tiny.fnt", text);
        // An ASSERT needs a function returning void, so a null label is reported here but still
        // returned to the caller.
        EXPECT_NE(label, nullptr);
        return label;
    }
    // Drawn glyph boxes of the last frame, in world points.
    std::vector<engine::Rect> glyphBoxes() {
        std::vector<engine::Rect> boxes;
        // A bitmap label gives one record per glyph in text order, so tests can pick out a glyph
        // by its index.
        for (const auto& record : app.renderer().lastFrame())
            boxes.push_back(record.bounds);
        return boxes;
    }
};

TEST_F(LabelTest, WidthComesFromAdvancesAndKerning) {
    EXPECT_EQ(tiny("A")->getContentSize(), Size(10, 16));
    EXPECT_EQ(tiny("AB")->getContentSize(), Size(27, 16)); // 10 - 3 + 20
    // Kerning depends on the order of the pair: 'B' before 'A' gets the plain 20 + 10.
    EXPECT_EQ(tiny("BA")->getContentSize(), Size(30, 16));
    // An empty text has no height either, rather than that of one empty line.
    EXPECT_EQ(tiny("")->getContentSize(), Size(0, 0));
    EXPECT_GT(tiny("WWW")->getContentSize().width, tiny("iii")->getContentSize().width);
    EXPECT_EQ(tiny("A?")->getContentSize().width, 10); // unknown glyphs take no room
}

TEST_F(LabelTest, MetricsAreDividedByTheContentScaleFactor) {
    app.engine().setContentScaleFactor(2);
    // The font's metrics are in pixels and the label's size in points: 27 / 2 = 13.5 and 16 / 2 =
    // 8.
    EXPECT_EQ(tiny("AB")->getContentSize(), Size(13.5f, 8));
}

TEST_F(LabelTest, LineBreaksStackLines) {
    Label* label = tiny("AB\nW\nA");
    EXPECT_EQ(label->getLineCount(), 3);
    // The widest line sets the width, here 'W' with 30 against 27 and 10; the height is 3 * 16.
    EXPECT_EQ(label->getContentSize(), Size(30, 48));
    label->setLineSpacing(4);
    // Spacing goes only between lines: 48 + 2 * 4 = 56.
    EXPECT_EQ(label->getContentSize().height, 56);
    label->setString("A");
    EXPECT_EQ(label->getLineCount(), 1);
    // The spacing of 4 is still set, but a single line has no gap to add it to.
    EXPECT_EQ(label->getContentSize(), Size(10, 16));
}

TEST_F(LabelTest, WordWrapKeepsEveryLineWithinTheMaximum) {
    Label* label = tiny("AB AB AB W AB");
    label->setMaxLineWidth(60);
    EXPECT_GT(label->getLineCount(), 1);
    EXPECT_LE(label->getContentSize().width, 60);
    scene->addChild(label);
    // With the anchor at the lower left corner and no position set, a glyph's world x is also its
    // x within the label, so it can be held against the line width.
    label->setAnchorPoint(engine::Vec2(0, 0));
    app.step();
    for (const engine::Rect& box : glyphBoxes())
        EXPECT_LE(box.getMaxX(), 60.0f);
    // A single word wider than the line is broken inside the word.
    Label* word = tiny("WWWWW");
    word->setMaxLineWidth(65);
    // Two 'W's take 60 and a third would make 90, so the five split into 2, 2 and 1.
    EXPECT_EQ(word->getLineCount(), 3);
    EXPECT_LE(word->getContentSize().width, 65);
}

TEST_F(LabelTest, WrappingAtASpaceDropsTheSpace) {
    Label* label = tiny("A A");
    // Two 'A's need 20 even without the space, so they cannot share a line of 12, while one fits
    // with its 10.
    label->setMaxLineWidth(12);
    EXPECT_EQ(label->getLineCount(), 2);
    EXPECT_EQ(label->getContentSize().width, 10);
}

// A pair of alignments and where the two glyphs must land, in points from the box's lower left
// corner.
struct AlignCase {
    TextHAlignment h;
    TextVAlignment v;
    float glyphLeft;   // of the 'A' of line 2 ("A" under "W")
    float glyphBottom; // of the 'W' of line 1
};

// Takes the font, scene and helpers from LabelTest. WithParamInterface adds only the parameter;
// TestWithParam would bring in testing::Test a second time.
class LabelAlignmentTest : public LabelTest, public testing::WithParamInterface<AlignCase> {};

// A 100 x 100 box holding "W" over "A": 'W' advances 30, 'A' 10; glyphs are 8 x 12 at offset (1, 2).
TEST_P(LabelAlignmentTest, PlacesLinesInsideFixedDimensions) {
    Label* label = tiny("W\nA");
    label->setDimensions(100, 100);
    label->setAlignment(GetParam().h, GetParam().v);
    EXPECT_EQ(label->getContentSize(), Size(100, 100));
    label->setAnchorPoint(engine::Vec2(0, 0));
    scene->addChild(label);
    app.step();
    const auto boxes = glyphBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_FLOAT_EQ(boxes[1].getMinX(), GetParam().glyphLeft);
    EXPECT_FLOAT_EQ(boxes[0].getMinY(), GetParam().glyphBottom);
}

// Uses the enum values as indexes, so both tables must follow the enumerators' order, starting
// from zero. The result becomes part of a test name, which allows only letters, digits and
// underscores.
std::string alignmentName(const AlignCase& c) {
    const char* const horizontal[] = {"Left", "Centre", "Right"};
    const char* const vertical[] = {"Top", "Middle", "Bottom"};
    return std::string(horizontal[static_cast<int>(c.h)]) + "_" + vertical[static_cast<int>(c.v)];
}

// The two lines form a block 32 high. At the top, 'W' has its lower edge at 100 - 2 - 12 = 86.
// Centred, the block's top is at (100 + 32) / 2 = 66, giving 52, and 'A' starts at (100 - 10) / 2
// + 1 = 46. At the bottom the block's top is at 32, giving 18, and right alignment puts 'A' at 100
// - 10 + 1 = 91.
INSTANTIATE_TEST_SUITE_P(
    Alignments, LabelAlignmentTest,
    testing::Values(AlignCase{TextHAlignment::LEFT, TextVAlignment::TOP, 1, 100 - 2 - 12},
                    AlignCase{TextHAlignment::CENTER, TextVAlignment::CENTER, 46, 66 - 14},
                    AlignCase{TextHAlignment::RIGHT, TextVAlignment::BOTTOM, 91, 32 - 14}),
    [](const auto& info) { return alignmentName(info.param); });

TEST_F(LabelTest, CentredLinesShareACentre) {
    Label* label = tiny("WW\nA");
    label->setAlignment(TextHAlignment::CENTER);
    EXPECT_EQ(label->getContentSize().width, 60);
    label->setAnchorPoint(engine::Vec2(0, 0));
    scene->addChild(label);
    app.step();
    const auto boxes = glyphBoxes();
    // Two 'W's and the 'A'; the line break produces no record. The 'A' is therefore at index 2.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_FLOAT_EQ(boxes[2].getMinX(), 25 + 1); // (60 - 10) / 2 plus the glyph's offset
}

TEST_F(LabelTest, NodeColourAndOpacityTintTheGlyphs) {
    Label* label = tiny("AB");
    label->setColor(engine::Color3B(1, 2, 3));
    label->setOpacity(100);
    scene->addChild(label);
    app.step();
    ASSERT_EQ(app.renderer().lastFrame().size(), 2u);
    for (const auto& record : app.renderer().lastFrame()) {
        EXPECT_EQ(record.color, engine::Color4B(1, 2, 3, 100));
        EXPECT_EQ(record.name, "tiny.png");
    }
}

TEST_F(LabelTest, MissingFontLogsAndLeavesAnEmptyLabel) {
    std::vector<std::string> lines;
    engine::setLogSink(
        [&](engine::LogLevel, const std::string&, const std::string& m) { lines.push_back(m); });
    Label* label = Label::createWithBMFont("nope.fnt", "AB");
    // The sink holds a reference to `lines`, so it is replaced before that vector goes out of
    // scope.
    engine::setLogSink({});
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    EXPECT_FALSE(label->setBMFontFilePath("nope.fnt"));
    EXPECT_TRUE(label->setBMFontFilePath("tiny.fnt"));
    // The text given at creation survived the failed load: once a good font is set, "AB" is laid
    // out without another setString.
    EXPECT_EQ(label->getContentSize(), Size(27, 16));
}

TEST_F(LabelTest, MalformedUtf8DoesNotBreakTheLayout) {
    // Here 0xff can never start a character, 0xc3 is followed by '(' instead of a continuation
    // byte, and 0xe2 0x82 stops one byte short. The length of 8 also takes in the literal's
    // closing zero byte.
    Label* label = tiny(std::string("A\xff\xc3(B\xe2\x82", 8));
    EXPECT_EQ(label->getContentSize().width, 30); // A and B, no kerning across the damage
}

TEST_F(LabelTest, TrueTypeMeasuresRealGlyphsAtTheScaledSize) {
    Label* small = Label::createWithTTF("Glyph Trail", ROBOTO, 20);
    ASSERT_NE(small, nullptr);
    EXPECT_FALSE(small->isBMFont());
    // Kept as a value measured at factor 1, to compare with a label made after the factor has
    // changed.
    const Size smallSize = small->getContentSize();
    EXPECT_GT(smallSize.width, 50);
    EXPECT_GT(smallSize.height, 15);
    Label* large = Label::createWithTTF("Glyph Trail", ROBOTO, 40);
    // Twice the font size should give about twice the width; the tolerance leaves room for
    // advances that do not double exactly.
    EXPECT_NEAR(large->getContentSize().width, 2 * smallSize.width, 3);
    EXPECT_GT(Label::createWithTTF("WWW", ROBOTO, 20)->getContentSize().width,
              Label::createWithTTF("iii", ROBOTO, 20)->getContentSize().width);
    // At twice the pixels per point the size in points stays about the same.
    app.engine().setContentScaleFactor(2);
    EXPECT_NEAR(Label::createWithTTF("Glyph Trail", ROBOTO, 20)->getContentSize().width, smallSize.width, 2);
}

TEST_F(LabelTest, TrueTypeDrawsOneTintedQuadOfItsRasterisedText) {
    Label* label = Label::createWithTTF("Terms\nof use", ROBOTO, 25, Size(300, 200), TextHAlignment::CENTER,
                                        TextVAlignment::CENTER);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLineCount(), 2);
    EXPECT_EQ(label->getContentSize(), Size(300, 200));
    label->setColor(engine::Color3B(77, 77, 77));
    scene->addChild(label);
    app.step();
    const auto& frame = app.renderer().lastFrame();
    // Both lines share one quad, unlike a bitmap label with its record per glyph.
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_NE(frame[0].texture, 0u);
    EXPECT_EQ(frame[0].color, engine::Color4B(77, 77, 77, 255));
    // The quad spans the fixed dimensions, not just the area the text covers.
    EXPECT_EQ(frame[0].bounds.size, Size(300, 200));
}

// The rasterised text is white with the coverage as alpha: the backend gets that alpha alone (one byte a
// pixel), the same coverage an RGBA copy would carry.
TEST_F(LabelTest, TrueTypeTextReachesTheBackendAsItsAlphaAlone) {
    // Takes the renderer's place and counts which kind of texture the label asks for, while the
    // base class still does the real work.
    struct AlphaRecorder : engine::HeadlessRenderer {
        engine::TextureId createWhiteAlphaTexture(int width, int height, const uint8_t* alpha,
                                                  const std::string& name) override {
            ++alphaTextures;
            // Starts again for each texture, so the figure describes the latest one alone.
            covered = 0;
            for (int i = 0; i < width * height; ++i)
                covered += alpha[i] != 0 ? 1 : 0;
            expanding = true; // the headless backend expands it to RGBA itself
            const engine::TextureId id =
                HeadlessRenderer::createWhiteAlphaTexture(width, height, alpha, name);
            expanding = false;
            return id;
        }
        engine::TextureId createTexture(int width, int height, const uint8_t* rgba,
                                        const std::string& name) override {
            // The base class's alpha upload comes back through this virtual function. Such a call
            // arrives while `expanding` is set and must not count as an RGBA upload made by the
            // label.
            rgbaTextures += expanding ? 0 : 1;
            return HeadlessRenderer::createTexture(width, height, rgba, name);
        }
        int alphaTextures = 0, rgbaTextures = 0;
        bool expanding = false;
        long covered = 0;
    } recorder;
    app.engine().setRenderer(&recorder);
    Label* label = Label::createWithTTF("Terms of use", ROBOTO, 30);
    ASSERT_NE(label, nullptr);
    scene->addChild(label);
    app.step();
    EXPECT_EQ(recorder.alphaTextures, 1);
    EXPECT_EQ(recorder.rgbaTextures, 0);
    // Glyphs cover a good part of their box, and not all of it.
    const Size size = label->getContentSize();
    // The content scale factor is 1, so the size in points multiplies out to a number of pixels
    // and can be compared with the covered ones.
    EXPECT_GT(recorder.covered, static_cast<long>(size.width * size.height / 10));
    EXPECT_LT(recorder.covered, static_cast<long>(size.width * size.height));
    // The recorder is a local and is gone before the fixture's application, so the engine gets its
    // own renderer back while both still exist.
    app.engine().setRenderer(&app.renderer());
}

TEST_F(LabelTest, TrueTypeGlyphsAreRasterisedOncePerFaceSizeAndGlyph) {
    struct Case {
        const char* text;
        float size;
        std::size_t newGlyphs;
    };
    // The rows build on each other, since each counts on the glyphs left in the cache by those
    // before it. Their order matters.
    const Case cases[] = {
        {"abcab", 20, 3}, // a, b and c once each
        {"cab", 20, 0},   // all three kept from the first label
        {"cab", 40, 3},   // another size rasterises them again
        {"dab", 20, 1},   // only d is new
    };
    const auto& fonts = app.engine().freeTypeCache();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::size_t before = fonts.glyphCount();
        Label* label = Label::createWithTTF(c.text, ROBOTO, c.size);
        ASSERT_NE(label, nullptr);
        scene->addChild(label);
        app.step();
        // Labels of earlier rows stay in the scene, so each row adds one quad and the frame keeps
        // pace with the number of children.
        EXPECT_EQ(app.renderer().lastFrame().size(), scene->getChildren().size());
        EXPECT_EQ(fonts.glyphCount() - before, c.newGlyphs);
    }
    // A text that changes back and forth (a counter) lays out again but rasterises nothing new.
    Label* counter = Label::createWithTTF("ab", ROBOTO, 20);
    scene->addChild(counter);
    app.step();
    const std::size_t settled = fonts.glyphCount();
    // The table has already rasterised a, b, c and d at size 20, which is why even "cd" adds
    // nothing.
    for (const char* text : {"ba", "cd", "ab"}) {
        counter->setString(text);
        app.step();
    }
    EXPECT_EQ(fonts.glyphCount(), settled);
}

TEST_F(LabelTest, TrueTypeWrapsAtTheMaximumWidth) {
    Label* label = Label::createWithTTF("one two three four five six", ROBOTO, 30);
    const float oneLine = label->getContentSize().width;
    // Half the measured width forces a wrap without tying the test to the font's exact metrics.
    label->setMaxLineWidth(oneLine / 2);
    EXPECT_GE(label->getLineCount(), 2);
    EXPECT_LE(label->getContentSize().width, oneLine / 2);
}

} // namespace

namespace {

// Fonts are found through one engine's file lookup: the next engine starts with empty font caches, and
// a font of the same name resolves through its own search paths.
TEST(FontCaches, BelongToTheEngineThatLoadedThem) {
    {
        // Confined to a block, so this engine is gone before the second one starts.
        testing_support::HeadlessApp first;
        scene_test::writeTinyFont(first);
        ASSERT_NE(Label::createWithBMFont("tiny.fnt", "AB"), nullptr);
        ASSERT_NE(Label::createWithTTF("AB", ROBOTO, 20), nullptr);
        EXPECT_EQ(first.engine().bmFontCache().size(), 1u);
        EXPECT_EQ(first.engine().freeTypeCache().size(), 1u);
    }
    testing_support::HeadlessApp second;
    EXPECT_EQ(second.engine().bmFontCache().size(), 0u);
    EXPECT_EQ(second.engine().freeTypeCache().size(), 0u);
    Label::createWithBMFont("tiny.fnt", "AB"); // not on this engine's search paths
    // A font that could not be loaded leaves no entry in the cache.
    EXPECT_EQ(second.engine().bmFontCache().size(), 0u);
    ASSERT_NE(Label::createWithTTF("AB", ROBOTO, 20), nullptr);
    EXPECT_EQ(second.engine().freeTypeCache().size(), 1u);
}

} // namespace
