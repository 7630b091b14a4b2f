#pragma once
// The running scene as one JSON object: {"time", "scene", "nodes": [...]} with every node in drawing
// order, its world bounding box in design points, look and text or image name; then "controls": the
// reachable controls ({"label", "x", "y", "w", "h"}: the area a tap reaches, design points).
#include <string>

namespace engine {
class Engine;
class Node;
} // namespace engine

namespace host {

std::string dumpScene(engine::Engine& engine);
// The class name of a node without its namespace ("GameScene").
std::string className(const engine::Node& node);

} // namespace host
