/*
 * Builds a frame out of eight thin colour layers, four for each band, and lays them around a box
 * on request. init creates the edges once as children, in a fixed order, and frame finds them
 * again by index, so that order ties the two together.
 */
#include "game/ui/FocusRing.h"

#include "engine/scene/ColorLayer.h"

#include <string>

namespace game {

namespace {
// The colour-blind-safe yellow of the Okabe-Ito palette, and black.
const engine::Color4B OUTER_COLOUR(240, 228, 66, 255);
const engine::Color4B INNER_COLOUR(0, 0, 0, 255);
constexpr int BANDS = 2;
constexpr int SIDES = 4;
} // namespace

FocusRing* FocusRing::create() {
    return engine::createAutoreleasedWith<FocusRing>(&FocusRing::init);
}

bool FocusRing::init() {
    if (!Node::init()) return false;
    setName(NODE_NAME);
    for (int band = 0; band < BANDS; ++band) {
        for (int side = 0; side < SIDES; ++side) {
            engine::ColorLayer* edge =
                engine::ColorLayer::create(band == 0 ? OUTER_COLOUR : INNER_COLOUR, 1, 1);
            // Edges start at 1 x 1 and get their real size in frame. Numbers 0 to 3 are the outer
            // band, 4 to 7 the inner.
            if (!edge) return false;
            edge->setName("edge" + std::to_string(band * SIDES + side));
            addChild(edge);
        }
    }
    return true;
}

void FocusRing::frame(const engine::Rect& box) {
    const auto& edges = getChildren();
    if (edges.size() < static_cast<std::size_t>(BANDS * SIDES)) return;
    // With the node at its parent's origin, edge positions are in the parent's space, like the
    // box.
    setPosition(0, 0);
    for (int band = 0; band < BANDS; ++band) {
        // The inner band hugs the box, the outer one lies around the inner one.
        const float width = band == 0 ? OUTER_BAND : INNER_BAND;
        const float gap = band == 0 ? INNER_BAND : 0.0f;
        // For a 50 x 40 box at (100, 200), the inner band starts at (97, 197) and spans 56 x 46;
        // the outer one starts at (91, 191) and spans 68 x 58. Left and right edges are shortened
        // by two widths so that they don't overlap the corners.
        const float left = box.origin.x - gap - width;
        const float bottom = box.origin.y - gap - width;
        const float fullW = box.size.width + 2 * (gap + width);
        const float fullH = box.size.height + 2 * (gap + width);
        const engine::Rect sides[SIDES] = {
            {left, bottom, fullW, width},                                     // bottom
            {left, bottom + fullH - width, fullW, width},                     // top
            {left, bottom + width, width, fullH - 2 * width},                 // left
            {left + fullW - width, bottom + width, width, fullH - 2 * width}, // right
        };
        for (int side = 0; side < SIDES; ++side) {
            engine::Node* edge = edges[static_cast<std::size_t>(band * SIDES + side)].get();
            edge->setPosition(sides[side].origin);
            edge->setContentSize(sides[side].size);
        }
    }
}

} // namespace game
