#pragma once
// The controls a player can reach on the running screen, found from the scene graph: with an overlay on
// the scene's dim layer, that overlay's buttons (a dialog's, the side menu's rows, the message popup's);
// otherwise every touch-enabled widget on screen and every node marked as a TapTarget. The keyboard's
// Tab walks them, the screen reader's mirror lists them, and activating one is a tap at its centre, so
// it does exactly what a finger does.
#include "engine/base/Rect.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

#include <string>
#include <vector>

namespace game {

// The smallest area a control reacts to, in design points: 44 CSS px on a 360 px wide phone (whose
// 800-point design is 0.45 CSS px a point). The art keeps its size; the area around it reacts.
inline constexpr float MINIMUM_TOUCH_SIZE = 100.0f;

// `box` grown to at least MINIMUM_TOUCH_SIZE each way about its centre.
engine::Rect withMinimumTouchSize(const engine::Rect& box);

struct Control {
    engine::RefPtr<engine::Node> node;
    engine::Rect box; // the area a tap reaches, world space (design points)
    std::string label;
};

// The screen's controls in reading order: top to bottom, then left to right. `visible`: the area on
// screen (world space); a control whose centre lies outside it is left out.
std::vector<Control> findControls(engine::Node* scene, const engine::Rect& visible);
// The running scene's controls within the engine's visible area; empty without a running engine.
std::vector<Control> findRunningControls();
// A tap (touch began, then ended) at the centre of the control's box.
void activateControl(const Control& control);
// The name a control is read out by: its mark's label, its own text, a caption laid over it, or its
// picture's or node's name made readable ("watch_video.png" is "Watch video").
std::string controlLabel(const engine::Node* node);

} // namespace game
