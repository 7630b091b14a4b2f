#include "engine/scene/Scene.h"

#include "engine/runtime/Engine.h"

namespace engine {

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
}

Scene* Scene::create() {
    return createAutoreleased<Scene>();
}

Scene* Scene::createWithRoot(Node* root) {
    if (!root) return nullptr;
    Scene* scene = create();
    if (scene) scene->addChild(root);
    return scene;
}

bool Scene::init() {
    if (!Node::init()) return false;
    if (Engine* engine = Engine::current()) setContentSize(engine->getVisibleSize());
    return true;
}

} // namespace engine
