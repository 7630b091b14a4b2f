#pragma once
// The three strokes of the menu icon, drawn over the menu button in a scene's top bar. They slide off
// to the right while the side menu opens and come back once it has closed.
#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"

#include <vector>

namespace engine {
class Node;
class Sprite;
} // namespace engine

namespace game {

class MenuBars {
public:
    // Seconds from the start of the slide-out to the moment the side menu should open.
    static constexpr float SIDE_MENU_DELAY = 0.25f;

    // Adds the bars to `parent`, top to bottom, around the menu button at `menuPosition` (design points).
    void create(engine::Node* parent, const engine::Vec2& menuPosition);
    // The bottom bar leaves first, then the middle and the top one; each hides once it is off. False,
    // doing nothing, while the bars are already out: a second tap on the menu button before the side
    // menu is up must neither push them further nor open a second menu.
    bool slideOut();
    // Shows the bars again and slides them back into place, the bottom bar first again.
    void slideIn();

    // Top to bottom.
    const std::vector<engine::RefPtr<engine::Sprite>>& getBars() const { return bars; }

private:
    std::vector<engine::RefPtr<engine::Sprite>> bars;
    bool out = false;
};

} // namespace game
