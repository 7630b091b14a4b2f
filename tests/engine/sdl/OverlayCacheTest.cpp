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
    ASSERT_EQ(direct.size(), kept.size());
    ASSERT_FALSE(direct.empty());
    int framesFromKeptPicture = 0;
    for (std::size_t i = 0; i < direct.size(); ++i) {
        EXPECT_FALSE(direct[i].fromKeptPicture);
        framesFromKeptPicture += kept[i].fromKeptPicture ? 1 : 0;
        ASSERT_EQ(direct[i].rgba.size(), kept[i].rgba.size());
        std::size_t differing = 0;
        for (std::size_t b = 0; b < direct[i].rgba.size(); ++b)
            differing += direct[i].rgba[b] != kept[i].rgba[b] ? 1 : 0;
        EXPECT_EQ(differing, 0u) << "frame " << i;
    }
    // The entrance frames, and the frames of the changes below, drew over the kept picture.
    EXPECT_GE(framesFromKeptPicture, 15);
    // Drawn once when the overlay came, then again only for the two changes below it, and once for the
    // second dialog.
    EXPECT_EQ(updates, 4u);
}

} // namespace
