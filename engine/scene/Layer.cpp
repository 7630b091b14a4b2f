#include "engine/scene/Layer.h"

#include "engine/runtime/Engine.h"

namespace engine {

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
}

Layer* Layer::create() {
    return createAutoreleased<Layer>();
}

bool Layer::init() {
    if (!Node::init()) return false;
    if (Engine* engine = Engine::current()) setContentSize(engine->getVisibleSize());
    return true;
}

} // namespace engine
