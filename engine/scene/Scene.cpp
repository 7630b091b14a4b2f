/*
 * Builds scene roots whose content size is read once, in init, from the scene context; without a
 * context, the size Node::init left stays.
 */
#include "engine/scene/Scene.h"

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
    if (SceneContext* context = getSceneContext()) setContentSize(context->visibleSize());
    return true;
}

} // namespace engine
