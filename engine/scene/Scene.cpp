#include "engine/scene/Scene.h"

#include "engine/runtime/Engine.h"

namespace engine {

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
}

Scene* Scene::create() {
    return createAutoreleased<Scene>();
}

bool Scene::init() {
    if (!Node::init()) return false;
    if (Engine* engine = Engine::current()) setContentSize(engine->getVisibleSize());
    return true;
}

} // namespace engine
