#pragma once
// Marks a node that a scene hit-tests itself (a stage key, a statistics icon) as a control, so the
// keyboard's Tab and the screen reader's mirror reach it like a button. The mark is an invisible,
// empty child that carries the control's spoken name.
#include "engine/scene/Node.h"

#include <string>

namespace game {

class TapTarget : public engine::Node {
public:
    static constexpr const char* NODE_NAME = "tapTarget";

    // Adds the mark to `node` (once; a second call renames it). Returns the mark, or null.
    static TapTarget* mark(engine::Node* node, const std::string& label);
    // The mark on `node`, or null.
    static TapTarget* of(const engine::Node* node);

    const std::string& getLabel() const { return label; }
    void setLabel(const std::string& text) { label = text; }

protected:
    GT_CREATE_FRIEND;
    TapTarget() = default;

private:
    std::string label;
};

} // namespace game
