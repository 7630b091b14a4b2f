#pragma once
// The purple bar across the top of the category board, the stage selection, the statistics and the
// play scene, and the line its buttons and the logo sit on.
#include "engine/base/Size.h"

#include <functional>

namespace engine {
class Button;
class ColorLayer;
class Node;
class Ref;
} // namespace engine

namespace game {

struct TopBar {
    // The names of the bar's buttons on every scene (tests, scripts and the autoplay find them so).
    static constexpr const char* BACK_BUTTON_NAME = "back";
    static constexpr const char* MENU_BUTTON_NAME = "menu";

    engine::Size visibleSize;
    float height = 0;  // design points
    float buttonY = 0; // design points from the bottom of the screen

    // The tallest screen type (0) gets a taller bar, with its buttons sitting lower in it.
    static TopBar forScreen(int screenType, const engine::Size& visibleSize);
    // The bar's height on a screen `screenHeight` design points tall (the side menu's header matches it).
    static float heightFor(int screenType, float screenHeight);
    // Adds the bar to `parent`: full width, hanging from the top edge of the screen.
    engine::ColorLayer* addTo(engine::Node* parent, const char* name) const;
    // Adds a button of the image file `image` to `parent`, centred on the button line at `x`.
    engine::Button* addButton(engine::Node* parent, const char* image, float x, const char* name, int tag,
                              const std::function<void(engine::Ref*)>& onClick) const;
};

} // namespace game
