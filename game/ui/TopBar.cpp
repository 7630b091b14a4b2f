/*
 * Derives the top bar's height and button line from the screen, then creates the bar and its
 * buttons there. forScreen computes the values that addTo and addButton read; heightFor needs no
 * TopBar, so the side menu sizes its header with it too.
 */
#include "game/ui/TopBar.h"

#include "game/ui/Controls.h"

#include "engine/scene/ColorLayer.h"
#include "engine/ui/Button.h"

namespace game {

TopBar TopBar::forScreen(int screenType, const engine::Size& visibleSize) {
    TopBar bar;
    bar.visibleSize = visibleSize;
    bar.height = heightFor(screenType, visibleSize.height);
    // At a height of 1000, type 0 gives a 130-point bar with buttons at 915.5, below its middle;
    // other types give 100 points and 950, the exact middle.
    bar.buttonY = visibleSize.height - bar.height * (screenType == 0 ? 0.65f : 0.5f);
    return bar;
}

float TopBar::heightFor(int screenType, float screenHeight) {
    return screenHeight * (screenType == 0 ? 0.13f : 0.10f);
}

engine::ColorLayer* TopBar::addTo(engine::Node* parent, const char* name) const {
    if (!parent) return nullptr;
    auto* layer = engine::ColorLayer::create(engine::Color4B(63, 39, 91, 255), visibleSize.width, height);
    if (!layer) return nullptr;
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    layer->setPosition(visibleSize.width / 2, visibleSize.height);
    layer->setName(name);
    parent->addChild(layer);
    return layer;
}

// buttonY counts from the screen's bottom, so `parent` must share the screen's origin; the bar
// layer itself does not.
engine::Button* TopBar::addButton(engine::Node* parent, const char* image, float x, const char* name, int tag,
                                  const std::function<void(engine::Ref*)>& onClick) const {
    if (!parent) return nullptr;
    engine::Button* button = engine::Button::create(image);
    if (!button) return nullptr;
    button->setPosition(x, buttonY);
    button->setMinimumTouchSize(engine::Size(MINIMUM_TOUCH_SIZE, MINIMUM_TOUCH_SIZE));
    button->setName(name);
    button->setTag(tag);
    button->addClickEventListener(onClick);
    parent->addChild(button);
    return button;
}

} // namespace game
