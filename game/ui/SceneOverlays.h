#pragma once
// What the four scenes that host overlays (the play scene, the category board, the stage selection and
// the statistics) share: a dim layer that holds the side menu, the dialogs and the message popup. The
// custom events they all answer alike are in game/dialogs/SharedEvents.h (they open dialogs).
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "game/ui/OverlayPolicy.h"

namespace engine {
class ColorLayer;
class EventListenerTouchOneByOne;
class Node;
} // namespace engine

namespace game {

// Adds a transparent full-screen dim layer (a DimLayer, see OverlayPolicy.h) to `scene` at local z-order `z`,
// centred on the screen.
engine::ColorLayer* addDimLayer(engine::Node* scene, const engine::Size& visibleSize, int z,
                                const char* name);

// Removes a leaving scene's listeners: its fixed-priority touch listener (dropped from `touchListener`)
// and every listener attached to the scene node.
void removeSceneListeners(engine::Node* scene,
                          engine::RefPtr<engine::EventListenerTouchOneByOne>& touchListener);

} // namespace game
