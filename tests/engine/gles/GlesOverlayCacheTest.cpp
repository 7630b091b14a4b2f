// The picture kept below an overlay, on the GLES renderer (Mesa through EGL, as the browser draws: only
// what changed is redrawn): every frame of a dialog's life (its dim fading in, its panel growing, at
// rest, the scene changing below it, gone again) has the pixels the same frames have when the scene is
// drawn under the overlay every time, within one level where a rotated image is filtered (Mesa
// rasterises into a framebuffer object a little differently from the drawable).
#include "engine/backends/gles/GlesRenderer.h"
#include "tests/engine/gles/EglPbuffer.h"
#include "tests/support/OverlayScenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using Frame = testing_support::OverlayFrame;

constexpr int OUT_W = 540;
constexpr int OUT_H = 960;

// The scenario on a GLES renderer that redraws only what changed, with or without off-screen targets.
std::vector<Frame> run(bool targets, unsigned* cacheUpdates) {
    engine::GlesRenderer renderer;
    EXPECT_TRUE(renderer.isReady());
    renderer.setOutputSize(OUT_W, OUT_H);
    renderer.setPartialRedraw(true);
    renderer.setTargetsEnabled(targets);
    return testing_support::playOverlayScenario(
        renderer, OUT_W, OUT_H,
        [&](int& w, int& h, std::vector<uint8_t>& rgba) { return renderer.readPixels(w, h, rgba); },
        cacheUpdates);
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
    // Drawn once when the overlay came, then again only for the two changes below it, and once for the
    // second dialog.
    EXPECT_EQ(updates, 4u);
}

} // namespace
