/*
 * Searches a scene graph by recursion, and measures a node by carrying its content rectangle,
 * cornered at the local origin, through its node-to-world transform; nothing is cached, so each
 * call reads the tree as it stands.
 */
#include "engine/scene/NodeQueries.h"

#include "engine/scene/Node.h"

namespace engine {

Node* findByName(Node* root, const std::string& name) {
    if (!root) return nullptr;
    for (const auto& child : root->getChildren()) {
        if (child->getName() == name) return child.get();
        if (Node* found = findByName(child.get(), name)) return found;
    }
    return nullptr;
}

Rect worldBoundingBox(const Node* node) {
    if (!node) return {};
    const Size& size = node->getContentSize();
    return node->getNodeToWorldTransform().apply(Rect(0, 0, size.width, size.height));
}

Vec2 worldCentre(const Node* node) {
    const Rect box = worldBoundingBox(node);
    return {box.getMidX(), box.getMidY()};
}

} // namespace engine
