/*
 * Places three bar sprites and slides them sideways with staggered, relative moves. slideOut and
 * slideIn shift by equal and opposite amounts, so they have to be called in pairs for the bars to
 * end where they began.
 */
#include "game/ui/MenuBars.h"

#include "engine/actions/DelayTime.h"
#include "engine/actions/Hide.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/scene/Sprite.h"

#include <array>

namespace game {

namespace {

constexpr std::array<const char*, 3> FRAMES = {"close-menu-tile-2.png", "close-menu-tile-1.png",
                                               "close-menu-tile-0.png"};
constexpr float SPACING = 16;     // design points between bars
constexpr float SHIFT = 100;      // design points a bar travels
constexpr float MOVE_TIME = 0.1f; // seconds
// Seconds each bar waits, top to bottom.
constexpr std::array<float, 3> OUT_DELAYS = {0.14f, 0.07f, 0.0f};
constexpr std::array<float, 3> IN_DELAYS = {0.2f, 0.1f, 0.0f};

} // namespace

void MenuBars::create(engine::Node* parent, const engine::Vec2& menuPosition) {
    if (!parent) return;
    for (std::size_t i = 0; i < FRAMES.size(); ++i) {
        engine::Sprite* bar = engine::Sprite::createWithSpriteFrameName(FRAMES[i]);
        // A bar that cannot be made is left out, so the list may be shorter than the delay tables.
        if (!bar) continue;
        bar->setAnchorPoint(engine::Vec2(0, 0.5f));
        // The offsets are +16, 0 and -16, which centres the middle bar on the button.
        bar->setPosition(menuPosition.x, menuPosition.y + SPACING * (1.0f - static_cast<float>(i)));
        parent->addChild(bar);
        bars.emplace_back(bar);
    }
}

bool MenuBars::slideOut() {
    if (out) return false;
    out = true;
    // The top bar finishes last, after 0.14 + 0.1 = 0.24 seconds, just inside SIDE_MENU_DELAY.
    for (std::size_t i = 0; i < bars.size() && i < OUT_DELAYS.size(); ++i) {
        bars[i]->runAction(engine::Sequence::create({
            engine::DelayTime::create(OUT_DELAYS[i]),
            engine::MoveBy::create(MOVE_TIME, engine::Vec2(SHIFT, 0)),
            engine::Hide::create(),
        }));
    }
    return true;
}

// Does not check that the bars are out: a call without an earlier slideOut would move them 100
// points too far left.
void MenuBars::slideIn() {
    out = false;
    for (std::size_t i = 0; i < bars.size() && i < IN_DELAYS.size(); ++i) {
        bars[i]->runAction(engine::Sequence::create({
            engine::DelayTime::create(IN_DELAYS[i]),
            engine::Show::create(),
            engine::MoveBy::create(MOVE_TIME, engine::Vec2(-SHIFT, 0)),
        }));
    }
}

} // namespace game
