// The picture kept below an overlay, on the GLES renderer (Mesa through EGL, as the browser draws: only
// what changed is redrawn): every frame of a dialog's life (its dim fading in, its panel growing, at
// rest, the scene changing below it, gone again) has the pixels the same frames have when the scene is
// drawn under the overlay every time, within one level where a rotated image is filtered (Mesa
// rasterises into a framebuffer object a little differently from the drawable).
#include "engine/backends/gles/GlesRenderer.h"
#include "tests/engine/gles/EglPbuffer.h"
#include "tests/support/OverlayScenario.h"

#include <gtest/gtest.h>

#include <cstdint>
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
    testing_support::expectFramesOverTheKeptPicture(direct, kept, updates, 1, 0.001);
}

} // namespace
