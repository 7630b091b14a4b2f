/*
 * Writes the running scene and its reachable controls as one JSON text. dumpScene() opens the
 * object and lets Walker go through the node tree depth first, adding each node to one flat array
 * through a shared writer. Ids are handed out during the walk, so they hold only within a single
 * dump, and the parent ids are what let a reader rebuild the tree.
 */
#include "apps/host/SceneDump.h"

#include "game/ui/Controls.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/NodeQueries.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace host {

namespace {

// The writer is borrowed and must already be inside an open array. Use a fresh Walker for each
// dump so that ids start at 0.
struct Walker {
    rapidjson::Writer<rapidjson::StringBuffer>& out;
    int nextId = 0;

    // Numbers a node before its children: the scene is 0 with parent -1, its first child 1, that
    // child's own child 2, and the scene's second child 3.
    void node(const engine::Node& n, int parent, bool parentVisible) {
        int id = nextId++;
        // A node counts as visible only if its ancestors are too, so a shown button under a hidden
        // panel is dumped as false.
        bool visible = parentVisible && n.isVisible();
        engine::Rect box = engine::worldBoundingBox(&n);
        out.StartObject();
        out.Key("id");
        out.Int(id);
        out.Key("parent");
        out.Int(parent);
        out.Key("class");
        out.String(className(n).c_str());
        out.Key("name");
        out.String(n.getName().c_str());
        out.Key("tag");
        out.Int(n.getTag());
        out.Key("visible");
        out.Bool(visible);
        out.Key("x");
        out.Double(box.origin.x);
        out.Key("y");
        out.Double(box.origin.y);
        out.Key("w");
        out.Double(box.size.width);
        out.Key("h");
        out.Double(box.size.height);
        out.Key("color");
        out.StartArray();
        out.Int(n.getColor().r);
        out.Int(n.getColor().g);
        out.Int(n.getColor().b);
        out.EndArray();
        out.Key("opacity");
        out.Int(n.getOpacity());
        out.Key("scale");
        out.StartArray();
        out.Double(n.getScaleX());
        out.Double(n.getScaleY());
        out.EndArray();
        out.Key("z");
        out.Int(n.getLocalZOrder());
        if (auto* label = dynamic_cast<const engine::Label*>(&n)) {
            out.Key("text");
            out.String(label->getString().c_str());
        }
        // The first matching type supplies the image name, so the order of these casts matters if
        // one type derives from another.
        std::string frame;
        if (auto* sprite = dynamic_cast<const engine::Sprite*>(&n))
            frame = sprite->getResourceName();
        else if (auto* slice = dynamic_cast<const engine::NineSliceSprite*>(&n))
            frame = slice->getResourceName();
        else if (auto* image = dynamic_cast<const engine::ImageView*>(&n))
            frame = image->getResourceName();
        else if (auto* button = dynamic_cast<const engine::Button*>(&n))
            frame = button->getNormalImageName();
        // The key is left out when there is no image name, so readers must treat it as optional.
        if (!frame.empty()) {
            out.Key("frame");
            out.String(frame.c_str());
        }
        // The object closes before the children are visited, which keeps them beside their parent
        // in the array instead of nested in it.
        out.EndObject();

        // Drawing order: children with z < 0 come before their parent on screen, but a dump lists the
        // parent first so every node's parent precedes it; within siblings the order is the drawing order.
        for (const auto& child : n.getChildren())
            node(*child, id, visible);
    }
};

} // namespace

// typeid on a reference gives the node's actual class, not engine::Node. A demangled
// "game::GameScene" is cut after its last "::" to "GameScene"; if demangling fails, the mangled
// name is used.
std::string className(const engine::Node& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string dumpScene(engine::Engine& engine) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("time");
    out.Double(engine.getTotalTime());
    engine::Scene* scene = engine.getRunningScene();
    std::string root;
    // The "scene" value is the class of the running scene's first child, not of the scene itself,
    // and is empty when there is no scene or no child.
    if (scene && !scene->getChildren().empty()) root = className(*scene->getChildren().front());
    out.Key("scene");
    out.String(root.c_str());
    out.Key("nodes");
    out.StartArray();
    // With no running scene the array is still opened and closed, so the JSON stays complete.
    if (scene) {
        Walker walker{out};
        walker.node(*scene, -1, true);
    }
    out.EndArray();
    // The controls a player can reach now and the area each reacts to (the keyboard's Tab order).
    out.Key("controls");
    out.StartArray();
    for (const game::Control& control : game::findRunningControls()) {
        out.StartObject();
        out.Key("label");
        out.String(control.label.c_str());
        out.Key("x");
        out.Double(control.box.origin.x);
        out.Key("y");
        out.Double(control.box.origin.y);
        out.Key("w");
        out.Double(control.box.size.width);
        out.Key("h");
        out.Double(control.box.size.height);
        out.EndObject();
    }
    out.EndArray();
    out.EndObject();
    return buffer.GetString();
}

} // namespace host
