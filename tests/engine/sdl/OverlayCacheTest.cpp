// The picture kept below an overlay, on the software target: every frame of a dialog's life (its dim
// fading in, its panel growing, at rest, the scene changing below it, gone again) has exactly the pixels
// the same frames have when the scene is drawn under the overlay every time.
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/backends/sdl/SdlWindow.h"
#include "tests/support/OverlayScenario.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Frame = testing_support::OverlayFrame;

constexpr int OUT_W = 720;
constexpr int OUT_H = 1280;

// The scenario on the software target, with or without off-screen targets.
std::vector<Frame> run(bool targets, unsigned* cacheUpdates) {
    auto window = engine::SdlWindow::open({OUT_W, OUT_H, true, "test"});
    EXPECT_NE(window, nullptr);
    if (!window) return {};
    engine::SdlRenderer renderer(window->renderer(), window->offscreenSurface());
    renderer.setPresentOnEndFrame(false);
    renderer.setTargetsEnabled(targets);
    return testing_support::playOverlayScenario(
        renderer, OUT_W, OUT_H,
        [&](int& w, int& h, std::vector<uint8_t>& rgba) { return renderer.readPixels(w, h, rgba); },
        cacheUpdates);
}

TEST(OverlayCache, EveryFrameHasThePixelsOfTheSceneDrawnBelowTheOverlay) {
    const std::vector<Frame> direct = run(false, nullptr);
    unsigned updates = 0;
    const std::vector<Frame> kept = run(true, &updates);
    testing_support::expectFramesOverTheKeptPicture(direct, kept, updates, 0, 0.0);
}

} // namespace
