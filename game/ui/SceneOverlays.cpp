/*
 * Sets up the dim layer that a scene's overlays live on, and later detaches the scene from input
 * events. The pointer returned by addDimLayer is a borrowed one: the scene's child list holds the
 * layer.
 */
#include "game/ui/SceneOverlays.h"

#include "game/ui/OverlayPolicy.h"

#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/ColorLayer.h"

namespace game {

engine::ColorLayer* addDimLayer(engine::Node* scene, const engine::Size& visibleSize, int z,
                                const char* name) {
    if (!scene) return nullptr;
    auto* dimLayer = DimLayer::create(visibleSize);
    if (!dimLayer) return nullptr;
    // With the anchor honoured, the position below centres the layer; ignored, its corner would
    // sit there.
    dimLayer->setIgnoreAnchorPointForPosition(false);
    dimLayer->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    dimLayer->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    dimLayer->setName(name);
    // While it holds a dialog or menu, the scene below is kept as one picture (redrawn when it changes).
    dimLayer->setOverlayRoot(true);
    scene->addChild(dimLayer, z);
    return dimLayer;
}

void removeSceneListeners(engine::Node* scene,
                          engine::RefPtr<engine::EventListenerTouchOneByOne>& touchListener) {
    if (engine::Engine* engine = engine::Engine::of(scene)) {
        // The fixed-priority listener is not attached to the scene node, so the removal by target
        // does not cover it.
        if (touchListener && touchListener->isRegistered())
            engine->eventDispatcher().removeEventListener(touchListener.get());
        engine->eventDispatcher().removeEventListenersForTarget(scene);
    }
    touchListener = nullptr;
}

} // namespace game
