/*
 * A node that starts out as large as the visible area if a scene context exists when it
 * initialises.
 */
#include "engine/scene/Layer.h"

namespace engine {

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
}

Layer* Layer::create() {
    return createAutoreleased<Layer>();
}

bool Layer::init() {
    if (!Node::init()) return false;
    if (SceneContext* context = getSceneContext()) setContentSize(context->visibleSize());
    return true;
}

} // namespace engine
