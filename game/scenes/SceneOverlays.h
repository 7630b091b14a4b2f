#pragma once
// What the four scenes that host overlays (the play scene, the category board, the stage selection and
// the statistics) share: a dim layer that holds the side menu, the dialogs and the message popup, and
// the custom events they all answer alike.
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "game/dialogs/OverlayPolicy.h"

#include <string>

namespace engine {
class ColorLayer;
class EventListenerTouchOneByOne;
class Node;
} // namespace engine

namespace game {

class MenuBars;

// Adds a transparent full-screen dim layer (a DimLayer, see OverlayPolicy.h) to `scene` at local z-order `z`,
// centred on the screen.
engine::ColorLayer* addDimLayer(engine::Node* scene, const engine::Size& visibleSize, int z,
                                const char* name);

// Removes a leaving scene's listeners: its fixed-priority touch listener (dropped from `touchListener`)
// and every listener attached to the scene node.
void removeSceneListeners(engine::Node* scene,
                          engine::RefPtr<engine::EventListenerTouchOneByOne>& touchListener);

// The message popup (when the dim layer is free, see OverlayPolicy.h) and the data-settings dialog open
// on the dim layer; the menu bars come back once the side menu has closed. Returns false for any other event,
// which is the scene's own to answer.
bool answerSharedEvent(const std::string& name, engine::ColorLayer* dimLayer, MenuBars& menuBars);

} // namespace game
