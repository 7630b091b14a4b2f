/*
 * Answers the two look-mode questions from the running engine and picks word colours by them;
 * without an engine both modes read as off, so the usual colours apply.
 */
#include "game/core/AccessModes.h"

#include "game/core/AppServices.h"
#include "game/core/VGame.h"

#include "engine/runtime/Engine.h"

namespace game {

namespace {
constexpr engine::Color3B OKABE_ITO_LIGHT[5] = {
    {230, 159, 0}, {86, 180, 233}, {0, 158, 115}, {240, 228, 66}, {204, 121, 167},
};
} // namespace

bool highContrast() {
    const engine::Engine* running = appEngine();
    return running && running->isHighContrast();
}

bool reducedMotion() {
    const engine::Engine* running = appEngine();
    return running && running->isReducedMotion();
}

engine::Color3B wordColour(int slot) {
    // A slot outside 0 to 4, such as -1 or 5, takes the colour of slot 0.
    if (slot < 0 || slot > 4) slot = 0;
    return highContrast() ? OKABE_ITO_LIGHT[slot] : VGame::COLORS_3B[slot];
}

engine::Color3B onWordColour() {
    return highContrast() ? engine::Color3B::BLACK : engine::Color3B::WHITE;
}

} // namespace game
