/*
 * Drives an engine through a fixed script in which two dialogs open over a changing scene, then
 * compares two such runs byte by byte. The script advances the engine by a constant step and
 * copies out the pixels after every tick, so each run yields the same 49 frames and frame i of one
 * can be held against frame i of the other. One run is expected to draw every frame directly and
 * the other to reuse a kept picture below the overlay, so nothing in the script depends on which
 * of the two is playing.
 */
#include "tests/support/OverlayScenario.h"

#include "engine/actions/FadeTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace testing_support {

namespace {

using engine::Color4B;

constexpr float FRAME = 1.0f / 60;

// Soft diagonal stripes with varying alpha: filtering and blending show in every pixel.
std::vector<uint8_t> stripes(int w, int h) {
    std::vector<uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>((x * 7 + y * 3) % 256);
            p[1] = static_cast<uint8_t>((x * 2 + y * 5) % 256);
            p[2] = static_cast<uint8_t>(255 - (x + y) % 256);
            // Alpha stays within 128 to 255, so no pixel is fully transparent. At x = 10, y = 5
            // the four bytes are 85, 45, 240 and 178.
            p[3] = static_cast<uint8_t>(128 + (x * y) % 128);
        }
    return rgba;
}

std::vector<uint8_t> oneColour(int w, int h) {
    std::vector<uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 240;
        rgba[i + 1] = 236;
        rgba[i + 2] = 250;
        rgba[i + 3] = 255;
    }
    return rgba;
}

} // namespace

std::vector<OverlayFrame> playOverlayScenario(engine::Renderer& renderer, int width, int height,
                                              const ReadFrame& read, unsigned* cacheUpdates) {
    std::vector<OverlayFrame> frames;
    engine::Engine e;
    e.setFrameSize(engine::Size(static_cast<float>(width), static_cast<float>(height)));
    e.setDesignResolutionSize(540, 960); // images are scaled on their way to the output
    e.setRenderer(&renderer);
    engine::Scene* scene = engine::Scene::create();
    e.runWithScene(scene);
    scene->addChild(engine::ColorLayer::create(Color4B(30, 60, 90, 255)));
    engine::Texture* image = engine::Texture::createWithPixels(96, 64, stripes(96, 64), "stripes");
    engine::Sprite* sprite = engine::Sprite::createWithTexture(image);
    sprite->setPosition(270, 600);
    sprite->setScale(2.3f);
    sprite->setRotation(7);
    scene->addChild(sprite);
    engine::ColorLayer* clock = engine::ColorLayer::create(Color4B(250, 250, 0, 255), 60, 24);
    clock->setPosition(400, 880);
    scene->addChild(clock);
    engine::ColorLayer* dim = engine::ColorLayer::create(Color4B(0, 0, 0, 0));
    dim->setOverlayRoot(true);
    scene->addChild(dim, 10);

    // Pixels and status values are taken straight after their tick, because they describe only the
    // latest frame. A failed read is reported but its frame is still stored, which keeps later
    // frame numbers lined up between runs.
    auto capture = [&](int count) {
        for (int i = 0; i < count; ++i) {
            e.tick(FRAME);
            OverlayFrame f;
            int w = 0, h = 0;
            EXPECT_TRUE(read(w, h, f.rgba));
            f.fromKeptPicture = e.lastFrameUsedOverlayCache();
            f.update = e.lastFrameUpdate();
            frames.push_back(std::move(f));
        }
    };
    capture(2); // no overlay
    engine::Sprite* panel = engine::Sprite::createWithTexture(image);
    panel->setPosition(270, 480);
    // Starting at scale 0 lets the panel grow from nothing; at 3.0 the 96 x 64 image covers 288 x
    // 192 design units.
    panel->setScale(0);
    dim->addChild(panel);
    dim->runAction(engine::FadeTo::create(0.25f, 150));
    panel->runAction(engine::ScaleTo::create(0.25f, 3.0f));
    capture(20);                  // the entrance, then at rest
    clock->setPosition(410, 880); // the scene changes below the dialog
    capture(3);
    clock->setColor(engine::Color3B(0, 250, 250));
    // Falls before the same tick as the new clock colour, so the two together should cost one
    // redraw of the kept picture.
    sprite->setRotation(9); // a larger change below
    capture(3);
    panel->removeFromParent();
    // The first fade left the layer at 150; without this reset it would go on darkening the scene,
    // and the second fade would not start from clear.
    dim->setOpacity(0);
    capture(3);                   // the overlay is gone
    clock->setPosition(420, 880); // a change while no overlay is up
    capture(2);
    // A second dialog: its panel is one opaque colour. The picture below it is drawn again (the scene
    // changed since the first), into the texture the first one left.
    engine::Texture* plain = engine::Texture::createWithPixels(32, 32, oneColour(32, 32), "card");
    engine::Sprite* card = engine::Sprite::createWithTexture(plain);
    card->setPosition(270, 480);
    card->setScale(0);
    dim->addChild(card);
    dim->runAction(engine::FadeTo::create(0.2f, 120));
    card->runAction(engine::ScaleTo::create(0.2f, 8.0f));
    capture(16);
    if (cacheUpdates) *cacheUpdates = e.overlayCacheUpdates();
    return frames;
}

void expectFramesOverTheKeptPicture(const std::vector<OverlayFrame>& direct,
                                    const std::vector<OverlayFrame>& kept, unsigned cacheUpdates,
                                    int maxLevel, double maxDifferingShare) {
    // A failed ASSERT leaves the function, so the loops below cannot index past the end of a
    // shorter run or pixel buffer.
    ASSERT_EQ(direct.size(), kept.size());
    ASSERT_FALSE(direct.empty());
    int framesFromKeptPicture = 0;
    for (std::size_t i = 0; i < direct.size(); ++i) {
        EXPECT_FALSE(direct[i].fromKeptPicture);
        framesFromKeptPicture += kept[i].fromKeptPicture ? 1 : 0;
        ASSERT_EQ(direct[i].rgba.size(), kept[i].rgba.size());
        std::size_t differing = 0;
        int worst = 0;
        for (std::size_t b = 0; b < direct[i].rgba.size(); ++b) {
            const int d = std::abs(int(direct[i].rgba[b]) - int(kept[i].rgba[b]));
            differing += d != 0 ? 1 : 0;
            worst = std::max(worst, d);
        }
        EXPECT_LE(worst, maxLevel) << "frame " << i;
        // The share counts bytes, not pixels: a 100 x 100 frame has 40000 bytes, so a share of
        // 0.01 allows 400 to differ, and a pixel off in three channels uses up three.
        EXPECT_LE(static_cast<double>(differing),
                  maxDifferingShare * static_cast<double>(direct[i].rgba.size()))
            << "frame " << i;
    }
    // A run that never reused the picture could match the direct one perfectly, so reuse has to be
    // shown separately, here in at least 15 of the 49 frames.
    EXPECT_GE(framesFromKeptPicture, 15);
    EXPECT_EQ(cacheUpdates, 4u);
}

} // namespace testing_support
