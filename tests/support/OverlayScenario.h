// One scripted life of a dialog over a scene, shared by the renderer backends' tests of the picture
// kept below an overlay: a background, a scaled and rotated image and a "clock" block, under an overlay
// root (a dim layer) that gets a panel, rests, sees the clock change below it, and empties; then, with the
// clock moved meanwhile, a second dialog whose panel is one opaque colour.
#pragma once

#include "engine/runtime/Engine.h"
#include "engine/scene/Renderer.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace testing_support {

struct OverlayFrame {
    std::vector<uint8_t> rgba;
    bool fromKeptPicture = false;
    engine::Engine::FrameUpdate update = engine::Engine::FrameUpdate::None;
};

// Reads the frame just drawn as RGBA rows; false when it cannot.
using ReadFrame = std::function<bool(int& width, int& height, std::vector<uint8_t>& rgba)>;

// Plays the scenario on `renderer` (already set up for an output of width x height pixels, with its
// off-screen targets on or off as the test wants), reading every frame with `read`. `cacheUpdates`, when
// given, receives how often the kept picture was drawn.
std::vector<OverlayFrame> playOverlayScenario(engine::Renderer& renderer, int width, int height,
                                              const ReadFrame& read, unsigned* cacheUpdates);

// Checks a run over the kept picture against one drawn directly: every frame's bytes within `maxLevel`
// of the direct one's and at most `maxDifferingShare` of them different at all; the entrance frames and
// the frames of the changes below drawn over the kept picture; the picture drawn once when the overlay
// came, again only for the two changes below it, and once for the second dialog.
void expectFramesOverTheKeptPicture(const std::vector<OverlayFrame>& direct,
                                    const std::vector<OverlayFrame>& kept, unsigned cacheUpdates,
                                    int maxLevel, double maxDifferingShare);

} // namespace testing_support
