#pragma once
// The root of what is on screen; its content size is the engine's visible size.
#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    // A new scene holding `root` (a screen's root layer) as its child; null when `root` is null (its
    // creation failed), so no empty screen is shown in its place.
    static Scene* createWithRoot(Node* root);
    bool init() override;

protected:
    GT_CREATE_FRIEND;
    Scene();
};

} // namespace engine
