/*
 * Checks what the scene graph hands to the renderer, by stepping a headless application and
 * reading back the records of its last frame. The fixture gives each of its tests a running scene;
 * a test hangs nodes under it, steps, and compares order, bounds, colour or texture. Solid layers
 * carry their identity in the red channel, so a frame can be read as a list of numbers. The last
 * test does without the fixture, because it needs a texture that outlives its renderer.
 */
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture.h"
#include "tests/support/HeadlessApp.h"

#include <gtest/gtest.h>

namespace {

using engine::Color4B;
using engine::ColorLayer;
using engine::Vec2;

class DrawTest : public testing::Test {
protected:
    testing_support::HeadlessApp app;
    engine::Scene* scene = nullptr;
    void SetUp() override {
        // At a factor of 1 pixels and points are the same number, which is why the 4 x 4 texture
        // below is expected as a 4 x 4 quad.
        app.engine().setContentScaleFactor(1);
        scene = engine::Scene::create();
        app.engine().runWithScene(scene);
    }
    // One solid layer per node, told apart by its red channel.
    static ColorLayer* layer(uint8_t id, float x = 0, float y = 0) {
        ColorLayer* l = ColorLayer::create(Color4B(id, 0, 0, 255), 10, 10);
        l->setPosition(x, y);
        return l;
    }
    std::vector<int> drawnIds() {
        std::vector<int> ids;
        // Records are read in frame order, so a place in the result is a place in the drawing
        // order.
        for (const auto& record : app.renderer().lastFrame())
            ids.push_back(record.color.r);
        return ids;
    }
};

TEST_F(DrawTest, NegativeZChildrenFirstThenTheNodeThenTheRest) {
    ColorLayer* root = layer(1);
    scene->addChild(root);
    root->addChild(layer(2), 0);
    // Layers 3 and 6 share z -1 but arrive with others between them, so the test also pins arrival
    // order among equals.
    root->addChild(layer(3), -1);
    ColorLayer* front = layer(4);
    root->addChild(front, 5);
    front->addChild(layer(5), -2);
    root->addChild(layer(6), -1);
    app.step();
    // 3 and 6 go before their parent 1, then 2 at z 0. The rule applies again one level down: 5 at
    // z -2 is drawn before its own parent 4.
    EXPECT_EQ(drawnIds(), (std::vector<int>{3, 6, 1, 2, 5, 4}));
}

TEST_F(DrawTest, InvisibleNodesAreSkippedWithTheirSubtree) {
    ColorLayer* a = layer(1);
    ColorLayer* hidden = layer(2);
    scene->addChild(a);
    scene->addChild(hidden);
    hidden->addChild(layer(3));
    // Layer 3 is never hidden itself; it is missing from the frame only because its parent is
    // hidden.
    hidden->setVisible(false);
    app.step();
    EXPECT_EQ(drawnIds(), (std::vector<int>{1}));
}

TEST_F(DrawTest, WorldTransformsComposeDownTheTree) {
    ColorLayer* parent = layer(1, 100, 200);
    parent->setScale(2);
    ColorLayer* child = layer(2, 5, 5);
    parent->addChild(child);
    scene->addChild(parent);
    app.step();
    const auto& frame = app.renderer().lastFrame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].bounds, engine::Rect(100, 200, 20, 20));
    // The parent's scale acts on the child's position and size alike: 100 + 2 * 5 = 110, 200 + 2 *
    // 5 = 210, and 10 * 2 = 20.
    EXPECT_EQ(frame[1].bounds, engine::Rect(110, 210, 20, 20));
    EXPECT_EQ(frame[1].texture, 0u);
}

TEST_F(DrawTest, OpacityCascadesOnlyWhenEnabled) {
    ColorLayer* parent = layer(1);
    parent->setOpacity(128);
    ColorLayer* child = layer(2);
    parent->addChild(child);
    scene->addChild(parent);
    app.step();
    EXPECT_EQ(app.renderer().lastFrame()[0].color.a, 128);
    EXPECT_EQ(app.renderer().lastFrame()[1].color.a, 255);
    parent->setCascadeOpacityEnabled(true);
    child->setOpacity(128);
    app.step();
    // The two opacities multiply as fractions of 255: 128 * 128 / 255 is about 64.25, stored as
    // 64.
    EXPECT_EQ(app.renderer().lastFrame()[1].color.a, 64);
}

TEST_F(DrawTest, SpriteDrawsOneTintedQuadWithItsTexture) {
    std::vector<uint8_t> pixels(4 * 4 * 4, 255);
    engine::Texture* texture = engine::Texture::createWithPixels(4, 4, pixels, "white");
    ASSERT_NE(texture, nullptr);
    engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
    sprite->setPosition(50, 50);
    sprite->setColor(engine::Color3B(10, 20, 30));
    sprite->setOpacity(200);
    scene->addChild(sprite);
    app.step();
    const auto& frame = app.renderer().lastFrame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_NE(frame[0].texture, 0u);
    EXPECT_EQ(frame[0].name, "white");
    EXPECT_EQ(frame[0].bounds, engine::Rect(48, 48, 4, 4)); // centred on its position
    EXPECT_EQ(frame[0].color, Color4B(10, 20, 30, 200));
    EXPECT_EQ(frame[0].vertexCount, 4);
    EXPECT_EQ(app.renderer().liveTextures(), 1u); // uploaded once, on first draw
    app.step();
    EXPECT_EQ(app.renderer().liveTextures(), 1u);
}

// A texture frees its backend handle only in the renderer that made it: the same number in another
// renderer is another picture (a texture left over from one renderer going while the next one runs).
TEST(TextureOwner, ATextureFreesItsHandleOnlyInTheRendererThatMadeIt) {
    std::vector<uint8_t> pixels(4 * 4 * 4, 255);
    // Lives outside the block so that it outlasts the renderer that gave it its handle.
    engine::RefPtr<engine::Texture> elsewhere;
    {
        engine::HeadlessRenderer first;
        elsewhere = engine::Texture::createWithPixels(4, 4, pixels, "elsewhere");
        ASSERT_TRUE(elsewhere);
        elsewhere->upload(first);
        ASSERT_NE(elsewhere->getId(), 0u);
    }
    testing_support::HeadlessApp app;
    engine::RefPtr<engine::Texture> here(engine::Texture::createWithPixels(4, 4, pixels, "here"));
    here->upload(app.renderer());
    // Without equal handles the test would prove nothing, since freeing the wrong number could not
    // hit the other texture.
    ASSERT_EQ(here->getId(), elsewhere->getId()) << "both renderers count from the same first number";
    const std::size_t live = app.renderer().liveTextures();
    elsewhere = nullptr;
    app.step(); // the autorelease pool lets go of both
    EXPECT_EQ(app.renderer().liveTextures(), live) << "another renderer's texture freed this one's";
    here = nullptr;
    app.step();
    // Here the owner is the running renderer, so the count does drop by one; the unchanged count
    // above is therefore not just a free that never happens.
    EXPECT_EQ(app.renderer().liveTextures(), live - 1);
}

} // namespace
