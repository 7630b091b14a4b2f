/*
 * Checks the path from a sheet or image file to what is drawn: parsing a plist, cutting frames
 * from its texture, caching both, and building sprites, nine-slice panels and progress rings from
 * them. Parse tests work on text alone, while the others use a fixture that writes its files, puts
 * their directory on the search path and starts a scene before each test. Drawing is judged by the
 * records the headless renderer keeps of the last frame, so a node has to be added to the scene
 * and the app stepped before they are read. Sizes in points depend on the content scale factor,
 * which tests with exact expectations set first.
 */
#include "engine/scene/Sprite.h"
#include "SceneTestFiles.h"
#include "engine/base/Log.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/ProgressRing.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/support/CaseNames.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using engine::Rect;
using engine::Size;

// The fixture pairs this sheet with a 64 x 64 picture. The frame outside.png starts at 60 and is
// 30 wide, so it would end at 90, past the edge. The spaces inside blue.png's rectangle and its
// lack of a rotated key are deliberate variations the parser has to accept.
const char* SHEET = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>red.png</key><dict><key>frame</key><string>{{0,0},{20,10}}</string><key>rotated</key><false/></dict>
    <key>blue.png</key><dict><key>frame</key><string>{{20, 0}, {30, 30}}</string></dict>
    <key>outside.png</key><dict><key>frame</key><string>{{60,60},{30,30}}</string></dict>
  </dict>
  <key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>sheet.png</string></dict>
</dict></plist>)";

using testing_support::LogCapture;

TEST(SpriteSheetParseTest, ReadsFrameRectanglesAndTheTextureName) {
    engine::SpriteSheetDescription sheet;
    ASSERT_TRUE(engine::parseSpriteSheet(SHEET, sheet));
    EXPECT_EQ(sheet.textureFileName, "sheet.png");
    // All three frames are kept, even the one that lies outside the picture, since parsing has no
    // texture to measure against. Red before blue is the order of the document, not of the
    // alphabet.
    ASSERT_EQ(sheet.frames.size(), 3u);
    EXPECT_EQ(sheet.frames[0].first, "red.png");
    EXPECT_EQ(sheet.frames[0].second, Rect(0, 0, 20, 10));
    EXPECT_EQ(sheet.frames[1].second, Rect(20, 0, 30, 30));
}

// Covers empty text, text that is no XML, a missing frames dictionary, a missing texture name, and
// frames given as a string though the texture name is there.
TEST(SpriteSheetParseTest, RejectsDamagedSheets) {
    const char* bad[] = {
        "",
        "not xml at all <<<",
        "<plist><dict><key>metadata</key><dict></dict></dict></plist>",
        "<plist><dict><key>frames</key><dict></dict></dict></plist>", // no texture file
        ("<plist><dict><key>frames</key><string>x</string><key>metadata</key><dict><key>textureFileName</key>"
         "<string>a.png</string></dict></dict></plist>"),
    };
    LogCapture log;
    for (const char* text : bad) {
        engine::SpriteSheetDescription sheet;
        EXPECT_FALSE(engine::parseSpriteSheet(text, sheet)) << text;
    }
    // The capture spans the whole loop, so the total would also catch an input that logs twice or
    // one that fails silently, unless the two cancelled out.
    EXPECT_EQ(log.lines().size(), std::size(bad)); // one line each
}

// Frame a has only one number for its size and frame b a negative width. Each is dropped by
// itself: the sheet still parses and keeps c.
TEST(SpriteSheetParseTest, SkipsFramesWithBrokenRectangles) {
    engine::SpriteSheetDescription sheet;
    const char* text =
        "<plist><dict><key>frames</key><dict>"
        "<key>a</key><dict><key>frame</key><string>{{0,0},{5}}</string></dict>"
        "<key>b</key><dict><key>frame</key><string>{{0,0},{-5,5}}</string></dict>"
        "<key>c</key><dict><key>frame</key><string>{{1,2},{3,4}}</string></dict>"
        "</dict><key>metadata</key><dict><key>textureFileName</key><string>s.png</string></dict>"
        "</dict></plist>";
    LogCapture log;
    ASSERT_TRUE(engine::parseSpriteSheet(text, sheet));
    ASSERT_EQ(sheet.frames.size(), 1u);
    EXPECT_EQ(sheet.frames[0].first, "c");
}

// Gives each test a fresh headless app with the sheet, its picture and a running scene, so nothing
// cached by one test reaches the next.
class SpriteTest : public testing::Test {
protected:
    testing_support::HeadlessApp app;
    engine::Scene* scene = nullptr;
    void SetUp() override {
        scene_test::writePng(app, "sheet.png", 64, 64);
        scene_test::writeText(app, "sheet.plist", SHEET);
        // From here on tests can name files bare, such as "sheet.plist", and the sheet's own
        // reference to sheet.png resolves in the same way.
        scene_test::searchWritableDir(app);
        scene = engine::Scene::create();
        app.engine().runWithScene(scene);
    }
};

// At a scale factor of 2, red.png's 20 x 10 pixels measure 10 x 5 points and blue.png's 30 x 30
// measure 15 x 15. The frame that leaves the picture is left out without failing the sheet, and
// changing the frame resizes the sprite but leaves its anchor in the centre.
TEST_F(SpriteTest, FramesFromASheetGiveSpritesOfTheFrameSizeInPoints) {
    app.engine().setContentScaleFactor(2);
    ASSERT_TRUE(app.engine().spriteFrameCache().addSpriteFramesWithFile("sheet.plist"));
    EXPECT_TRUE(app.engine().spriteFrameCache().isSpriteFramesWithFileLoaded("sheet.plist"));
    EXPECT_EQ(app.engine().spriteFrameCache().getSpriteFrameByName("outside.png"), nullptr);
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName("red.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(10, 5));
    EXPECT_EQ(sprite->getResourceName(), "red.png");
    sprite->setSpriteFrame("blue.png");
    EXPECT_EQ(sprite->getContentSize(), Size(15, 15));
    EXPECT_EQ(sprite->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
}

TEST_F(SpriteTest, RemovingASheetForgetsItsFramesAndImageButNotAnotherSheetsFirstDefinition) {
    engine::SpriteFrameCache& frames = app.engine().spriteFrameCache();
    scene_test::writePng(app, "other.png", 64, 64);
    scene_test::writeText(app, "other.plist",
                          "<plist><dict><key>frames</key><dict>"
                          "<key>green.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string></dict>"
                          "</dict><key>metadata</key><dict><key>textureFileName</key>"
                          "<string>other.png</string></dict></dict></plist>");
    ASSERT_TRUE(frames.addSpriteFramesWithFile("other.plist"));
    ASSERT_TRUE(frames.addSpriteFramesWithFile("sheet.plist"));
    // A sprite still showing one of its frames keeps the picture alive.
    engine::RefPtr<engine::SpriteFrame> shown(frames.getSpriteFrameByName("red.png"));
    ASSERT_NE(shown, nullptr);

    EXPECT_TRUE(frames.removeSpriteFramesFromFile("sheet.plist"));
    EXPECT_FALSE(frames.isSpriteFramesWithFileLoaded("sheet.plist"));
    EXPECT_EQ(frames.getSpriteFrameByName("red.png"), nullptr);
    EXPECT_EQ(frames.getSpriteFrameByName("blue.png"), nullptr);
    // The cache has let go of the picture, yet the frame held in shown can still reach its
    // texture. The other sheet, loaded before this one, keeps both its frame and its image.
    EXPECT_EQ(app.engine().textureCache().getTextureForKey("sheet.png"), nullptr);
    EXPECT_EQ(shown->getTexture()->getPixelsWide(), 64);
    EXPECT_NE(frames.getSpriteFrameByName("green.png"), nullptr);
    EXPECT_NE(app.engine().textureCache().getTextureForKey("other.png"), nullptr);
    // A second removal finds nothing to remove and says so by returning false.
    EXPECT_FALSE(frames.removeSpriteFramesFromFile("sheet.plist"));
}

// A 3 x 2 frame whose pixels are all different, stored turned 90 degrees clockwise at (1, 1) of a 4 x 4
// sheet (so it takes 2 x 3 pixels there); colour = 10 * x + y + 1 in the red channel of the upright frame.
std::string writeRotatedSheet(testing_support::HeadlessApp& app) {
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // Upright (0, 0) goes to stored (2, 1) with red 1, and upright (2, 1) goes to stored
            // (1, 3) with red 22. The leading 1 in each coordinate is the frame's offset in the
            // sheet.
            const int storedX = 1 + (2 - 1 - y), storedY = 1 + x; // clockwise: upright top row on the right
            uint8_t* p = &pixels[static_cast<std::size_t>(storedY * 4 + storedX) * 4];
            // The added 1 keeps every frame pixel's red above zero, so the blank border of the
            // sheet can't be mistaken for part of the frame.
            p[0] = static_cast<uint8_t>(10 * x + y + 1);
            p[3] = 255;
        }
    const std::string path = app.writableDir() + "turned.png";
    stbi_write_png(path.c_str(), 4, 4, 4, pixels.data(), 16);
    return path;
}

// The two spellings of a rotated frame must give the same upright picture. The metadata names no
// format, so the reader has to tell them apart by the keys in the frame itself. The rectangle
// gives the upright size, 3 x 2, although the area taken in the sheet is 2 x 3.
TEST_F(SpriteTest, RotatedFramesOfFormatsTwoAndThreeAreTurnedUpright) {
    writeRotatedSheet(app);
    const std::string frame2 =
        "<dict><key>frame</key><string>{{1,1},{3,2}}</string><key>rotated</key><true/></dict>";
    const std::string frame3 =
        "<dict><key>textureRect</key><string>{{1,1},{3,2}}</string><key>textureRotated</key><true/></dict>";
    int n = 0;
    for (const std::string& frame : {frame2, frame3}) {
        // Each round uses its own sheet and frame name, so the second can't be answered with the
        // frame cached by the first.
        const std::string name = "turned" + std::to_string(n++);
        scene_test::writeText(app, name + ".plist",
                              "<plist><dict><key>frames</key><dict><key>" + name + "</key>" + frame +
                                  "</dict><key>metadata</key><dict><key>textureFileName</key>"
                                  "<string>turned.png</string></dict></dict></plist>");
        ASSERT_TRUE(app.engine().spriteFrameCache().addSpriteFramesWithFile(name + ".plist"));
        engine::SpriteFrame* f = app.engine().spriteFrameCache().getSpriteFrameByName(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->getRectInPixels().size, Size(3, 2));
        const engine::Texture* texture = f->getTexture();
        // The frame's texture is now 3 x 2, not the 4 x 4 sheet: the turned pixels live in a
        // picture of their own.
        ASSERT_EQ(texture->getPixelsWide(), 3);
        ASSERT_EQ(texture->getPixelsHigh(), 2);
        const std::vector<uint8_t>& pixels = texture->getPixels();
        const Rect r = f->getRectInPixels();
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // Adding the frame's origin keeps the comparison right wherever the frame sits in
                // its texture.
                const int px = static_cast<int>(r.origin.x) + x, py = static_cast<int>(r.origin.y) + y;
                EXPECT_EQ(pixels[static_cast<std::size_t>(py * texture->getPixelsWide() + px) * 4],
                          10 * x + y + 1)
                    << name << " at " << x << "," << y;
            }
    }
}

// The old form gives x, y, width and height as separate keys, and both real and integer values are
// read. A sheet whose only frame has none of the known keys fails as a whole, unlike one that
// merely has a bad frame among good ones.
TEST_F(SpriteTest, FormatZeroFramesAreReadAndAnUnknownFormatFails) {
    scene_test::writeText(app, "zero.plist", R"(<plist><dict><key>frames</key><dict>
      <key>old.png</key><dict><key>x</key><real>2</real><key>y</key><integer>4</integer>
        <key>width</key><real>8</real><key>height</key><real>6</real></dict></dict>
      <key>metadata</key><dict><key>format</key><integer>0</integer><key>textureFileName</key><string>sheet.png</string></dict>
    </dict></plist>)");
    ASSERT_TRUE(app.engine().spriteFrameCache().addSpriteFramesWithFile("zero.plist"));
    engine::SpriteFrame* frame = app.engine().spriteFrameCache().getSpriteFrameByName("old.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getRectInPixels(), Rect(2, 4, 8, 6));
    LogCapture log;
    scene_test::writeText(app, "odd.plist", R"(<plist><dict><key>frames</key><dict>
      <key>odd.png</key><dict><key>where</key><string>over there</string></dict></dict>
      <key>metadata</key><dict><key>textureFileName</key><string>sheet.png</string></dict>
    </dict></plist>)");
    EXPECT_FALSE(app.engine().spriteFrameCache().addSpriteFramesWithFile("odd.plist"));
}

// A wrong name must not hand the caller null: the sprite exists, measures 0 x 0 and can be added
// to a scene, where it draws nothing.
TEST_F(SpriteTest, MissingFrameLogsOneLineAndGivesAnEmptySprite) {
    ASSERT_TRUE(app.engine().spriteFrameCache().addSpriteFramesWithFile("sheet.plist"));
    LogCapture log;
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName("nope.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
    scene->addChild(sprite);
    app.step();
    EXPECT_TRUE(app.renderer().lastFrame().empty());
}

TEST_F(SpriteTest, MissingFileLogsOneLineAndGivesAnEmptySprite) {
    LogCapture log;
    engine::Sprite* sprite = engine::Sprite::create("missing.png");
    ASSERT_NE(sprite, nullptr);
    // Counted right after creation, so the one line comes from the failed load and not from
    // drawing the empty sprite.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
    scene->addChild(sprite);
    app.step();
    EXPECT_TRUE(app.renderer().lastFrame().empty());
}

// The text begins like a PNG signature but has no image behind it. Here the cache itself is asked,
// and it answers with null where a sprite factory would give an empty sprite.
TEST_F(SpriteTest, UndecodableImageIsRefusedWithOneLine) {
    scene_test::writeText(app, "broken.png", "\x89PNG but not really");
    LogCapture log;
    EXPECT_EQ(app.engine().textureCache().addImage("broken.png"), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(SpriteTest, TextureCacheLoadsAFileOnce) {
    engine::Texture* first = app.engine().textureCache().addImage("sheet.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(app.engine().textureCache().addImage("sheet.png"), first);
    // 64 x 64 = 4096 bytes is one byte a pixel; four channels would take 16384.
    EXPECT_EQ(app.engine().textureCache().getTotalBytes(), 64u * 64u) << "a white picture: its alpha alone";
    engine::Sprite* sprite = engine::Sprite::create("sheet.png");
    // Creating a sprite by file name goes through the same cache, so it shares the texture already
    // loaded.
    EXPECT_EQ(sprite->getSpriteFrame()->getTexture(), first);
}

// With no insets set, the corners take a third of the 30 x 30 picture, 10 on each side. At 100 x
// 60 that leaves 100 - 20 = 80 by 60 - 20 = 40 for the centre. Record numbers run row by row, so 4
// is the centre and 8 the top-right corner.
TEST_F(SpriteTest, NineSliceDrawsNineQuadsWithFixedCorners) {
    app.engine().setContentScaleFactor(1);
    scene_test::writePng(app, "panel.png", 30, 30);
    engine::NineSliceSprite* panel = engine::NineSliceSprite::create("panel.png");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getContentSize(), Size(30, 30));
    panel->setPreferredSize(Size(100, 60));
    panel->setAnchorPoint(engine::Vec2(0, 0));
    scene->addChild(panel);
    app.step();
    const auto& frame = app.renderer().lastFrame();
    ASSERT_EQ(frame.size(), 9u);
    // Bottom row first, left to right: corners keep 10 x 10, edges and centre stretch.
    EXPECT_EQ(frame[0].bounds, Rect(0, 0, 10, 10));
    EXPECT_EQ(frame[1].bounds, Rect(10, 0, 80, 10));
    EXPECT_EQ(frame[2].bounds, Rect(90, 0, 10, 10));
    EXPECT_EQ(frame[4].bounds, Rect(10, 10, 80, 40));
    EXPECT_EQ(frame[8].bounds, Rect(90, 50, 10, 10));

    // The four numbers act as border widths, one for each side, not as the origin and size of the
    // centre. The centre is therefore 100 - 5 - 5 = 90 wide and 60 - 5 - 5 = 50 high.
    panel->setCapInsets(Rect(5, 5, 5, 5));
    app.step();
    EXPECT_EQ(app.renderer().lastFrame()[0].bounds, Rect(0, 0, 5, 5));
    EXPECT_EQ(app.renderer().lastFrame()[4].bounds, Rect(5, 5, 90, 50));
}

// Two corners of 10 need 20 but the panel has only 10, so they must shrink to stay inside it. Just
// the four corners are left to draw.
TEST_F(SpriteTest, NineSliceSmallerThanItsCornersShrinksThem) {
    app.engine().setContentScaleFactor(1);
    scene_test::writePng(app, "panel.png", 30, 30);
    engine::NineSliceSprite* panel = engine::NineSliceSprite::create("panel.png");
    panel->setPreferredSize(Size(10, 10));
    panel->setAnchorPoint(engine::Vec2(0, 0));
    scene->addChild(panel);
    app.step();
    const auto& frame = app.renderer().lastFrame();
    ASSERT_EQ(frame.size(), 4u); // the stretching middle spans have no room
    for (const auto& record : frame) {
        EXPECT_GE(record.bounds.getMinX(), 0);
        EXPECT_LE(record.bounds.getMaxX(), 10);
    }
}

// One sweep and what it should draw. The vertex counts fit triangles that meet at the centre, with
// one more for each corner of the square the sweep passes: 25 percent passes one corner and needs
// 2 triangles, or 6 vertices, while 100 percent passes four and needs 5, or 15.
struct RingCase {
    float percentage;
    int vertices;
    Rect bounds; // of a 40 x 40 ring with its origin at (0, 0)
};

// The parameter comes in through WithParamInterface because SpriteTest is already a testing::Test;
// TestWithParam would bring in a second one.
class ProgressRingTest : public SpriteTest, public testing::WithParamInterface<RingCase> {};

TEST_P(ProgressRingTest, SweepsClockwiseFromTwelveOClock) {
    app.engine().setContentScaleFactor(1);
    scene_test::writePng(app, "circle.png", 40, 40);
    engine::ProgressRing* ring = engine::ProgressRing::create(engine::Sprite::create("circle.png"));
    ASSERT_NE(ring, nullptr);
    ring->setAnchorPoint(engine::Vec2(0, 0));
    ring->setPercentage(GetParam().percentage);
    ring->setColor(engine::Color3B(124, 182, 24));
    scene->addChild(ring);
    app.step();
    const auto& frame = app.renderer().lastFrame();
    // An empty sweep must leave no record at all, not a record with zero vertices, so the checks
    // on the first record are skipped.
    if (GetParam().vertices == 0) {
        EXPECT_TRUE(frame.empty());
        return;
    }
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].vertexCount, GetParam().vertices);
    EXPECT_EQ(frame[0].bounds, GetParam().bounds);
    // The colour set on the ring itself reaches the drawn record, with full alpha.
    EXPECT_EQ(frame[0].color, engine::Color4B(124, 182, 24, 255));
}

// The values -10 and 250 expect the same drawing as 0 and 100.
INSTANTIATE_TEST_SUITE_P(Sweeps, ProgressRingTest,
                         testing::Values(RingCase{0, 0, {}}, RingCase{-10, 0, {}},
                                         RingCase{25, 6, Rect(20, 20, 20, 20)}, // the top-right quarter
                                         RingCase{50, 9, Rect(20, 0, 20, 40)},  // the right half
                                         RingCase{75, 12, Rect(0, 0, 40, 40)},
                                         RingCase{100, 15, Rect(0, 0, 40, 40)},
                                         RingCase{250, 15, Rect(0, 0, 40, 40)}),
                         [](const auto& info) {
                             return testing_support::indexedName(
                                 info.index, "Percent " + std::to_string(info.param.percentage));
                         }); // clamped

// Looks at the stored value rather than the drawing: 140 reads back as 100 and -3 as 0. A ring
// can't be made without a sprite, so null gives null.
TEST_F(SpriteTest, ProgressRingClampsItsPercentage) {
    scene_test::writePng(app, "circle.png", 40, 40);
    engine::ProgressRing* ring = engine::ProgressRing::create(engine::Sprite::create("circle.png"));
    ring->setPercentage(140);
    EXPECT_EQ(ring->getPercentage(), 100);
    ring->setPercentage(-3);
    EXPECT_EQ(ring->getPercentage(), 0);
    EXPECT_EQ(engine::ProgressRing::create(nullptr), nullptr);
}

} // namespace
