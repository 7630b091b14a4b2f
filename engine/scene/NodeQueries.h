#pragma once
// Finding a node by name and where a node is on screen: what the autoplay, the scene dump, tests and
// benchmarks ask of a scene graph.
#include "engine/base/Rect.h"
#include "engine/base/Vec2.h"

#include <string>

namespace engine {

class Node;

// The first descendant of `root` (not `root` itself) named `name`, depth-first in child order; null
// when none is, or without a root.
Node* findByName(Node* root, const std::string& name);
// The node's content rectangle in world coordinates (design points); empty without a node.
Rect worldBoundingBox(const Node* node);
// The centre of worldBoundingBox(node).
Vec2 worldCentre(const Node* node);

} // namespace engine
