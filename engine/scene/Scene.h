#pragma once
// The root of what is on screen; its content size is the engine's visible size.
#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    GT_CREATE_FRIEND;
    Scene();
};

} // namespace engine
