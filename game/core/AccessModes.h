#pragma once
// The look modes a player or the system turns on (kept by the engine: Engine::setHighContrast and
// setReducedMotion), and the colours the high-contrast mode uses instead of the usual ones.
#include "engine/base/Color.h"

namespace game {

// The running engine plays with high contrast / with reduced motion.
bool highContrast();
bool reducedMotion();

// The colour of word slot `slot` (0-4: traces, traced keys and found words): VGame::COLORS_3B, or with
// high contrast the light, colour-blind-safe Okabe-Ito colours orange, sky blue, bluish green, yellow
// and reddish purple.
engine::Color3B wordColour(int slot);
// Text drawn on a word colour (a traced key's letter, a found word): white, or black with high contrast
// (at least 6:1 on every one of its colours).
engine::Color3B onWordColour();

} // namespace game
