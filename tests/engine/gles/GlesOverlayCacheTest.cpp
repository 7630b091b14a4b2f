// The picture kept below an overlay, on the GLES renderer (Mesa through EGL, as the browser draws: only
// what changed is redrawn): every frame of a dialog's life (its dim fading in, its panel growing, at
// rest, the scene changing below it, gone again) has the pixels the same frames have when the scene is
// drawn under the overlay every time, within one level where a rotated image is filtered (Mesa
// rasterises into a framebuffer object a little differently from the drawable).
#include "engine/actions/FadeTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/backends/gles/GlesRenderer.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
#include "tests/engine/gles/EglPbuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using engine::Color4B;

constexpr int OUT_W = 540;
constexpr int OUT_H = 960;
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
            p[3] = static_cast<uint8_t>(128 + (x * y) % 128);
        }
    return rgba;
}

struct Frame {
    std::vector<uint8_t> rgba;
    bool fromKeptPicture = false;
    engine::Engine::FrameUpdate update = engine::Engine::FrameUpdate::None;
};

// One scripted run: a scene of a background, a scaled image and a "clock" block, with an overlay root
// above them (a dim layer) that gets a panel, rests, sees the clock change below, and empties.
std::vector<Frame> run(bool targets, unsigned* cacheUpdates) {
    engine::GlesRenderer renderer;
    EXPECT_TRUE(renderer.isReady());
    renderer.setOutputSize(OUT_W, OUT_H);
    renderer.setPartialRedraw(true);
    renderer.setTargetsEnabled(targets);
    std::vector<Frame> frames;
    {
        engine::Engine e;
        e.setFrameSize(engine::Size(OUT_W, OUT_H));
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

        auto capture = [&](int count) {
            for (int i = 0; i < count; ++i) {
                e.tick(FRAME);
                Frame f;
                int w = 0, h = 0;
                EXPECT_TRUE(renderer.readPixels(w, h, f.rgba));
                f.fromKeptPicture = e.lastFrameUsedOverlayCache();
                f.update = e.lastFrameUpdate();
                frames.push_back(std::move(f));
            }
        };
        capture(2); // no overlay
        engine::Sprite* panel = engine::Sprite::createWithTexture(image);
        panel->setPosition(270, 480);
        panel->setScale(0);
        dim->addChild(panel);
        dim->runAction(engine::FadeTo::create(0.25f, 150));
        panel->runAction(engine::ScaleTo::create(0.25f, 3.0f));
        capture(20);                  // the entrance, then at rest
        clock->setPosition(410, 880); // the scene changes below the dialog
        capture(3);
        clock->setColor(engine::Color3B(0, 250, 250));
        sprite->setRotation(9); // a larger change below
        capture(3);
        panel->removeFromParent();
        dim->setOpacity(0);
        capture(3); // the overlay is gone
        if (cacheUpdates) *cacheUpdates = e.overlayCacheUpdates();
    }
    return frames;
}

TEST(GlesOverlayCache, EveryFrameHasThePixelsOfTheSceneDrawnBelowTheOverlayWithinOneLevel) {
    EglPbuffer egl(OUT_W, OUT_H);
    if (!egl.ok()) GTEST_SKIP() << "no ES 2 context here: " << egl.error();
    const std::vector<Frame> direct = run(false, nullptr);
    unsigned updates = 0;
    const std::vector<Frame> kept = run(true, &updates);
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
        EXPECT_LE(worst, 1) << "frame " << i;
        EXPECT_LE(differing, direct[i].rgba.size() / 1000) << "frame " << i;
    }
    // The entrance frames, and the frames of the changes below, drew over the kept picture.
    EXPECT_GE(framesFromKeptPicture, 15);
    // Drawn once when the overlay came, then again only for the two changes below it.
    EXPECT_EQ(updates, 3u);
}

} // namespace
