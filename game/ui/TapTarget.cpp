/*
 * Finds or adds the marker child that names a node as a control. mark() asks of() first, so
 * repeated calls reuse one mark.
 */
#include "game/ui/TapTarget.h"

namespace game {

TapTarget* TapTarget::mark(engine::Node* node, const std::string& label) {
    if (!node) return nullptr;
    TapTarget* target = of(node);
    if (!target) {
        target = engine::createAutoreleasedWith<TapTarget>(&TapTarget::init);
        if (!target) return nullptr;
        target->setName(NODE_NAME);
        target->setVisible(false);
        node->addChild(target);
    }
    target->setLabel(label);
    return target;
}

TapTarget* TapTarget::of(const engine::Node* node) {
    if (!node) return nullptr;
    // Looks at direct children only and matches by type, not by NODE_NAME.
    for (const auto& child : node->getChildren())
        if (auto* target = dynamic_cast<TapTarget*>(child.get())) return target;
    return nullptr;
}

} // namespace game
