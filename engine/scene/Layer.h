#pragma once
// A full-screen container; ignores its anchor point for positioning unless told otherwise.
#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

protected:
    GT_CREATE_FRIEND;
    Layer();
};

} // namespace engine
