#pragma once
// What a scene-graph listener is attached to: a node (engine/scene's Node implements this). The
// dispatcher walks targets in drawing order to deliver from the one drawn on top downwards, so this
// floor needs nothing of the scene.
#include <cstddef>

namespace engine {

class EventTarget {
public:
    virtual EventTarget* eventParent() const = 0;
    // On screen (its scene entered and it has not left): only then do its listeners hear anything.
    virtual bool isEventTargetRunning() const = 0;
    // Children in drawing order; the first eventChildrenBelow() of them are drawn before the target.
    virtual std::size_t eventChildCount() const = 0;
    virtual EventTarget* eventChild(std::size_t index) const = 0;
    virtual std::size_t eventChildrenBelow() const = 0;

protected:
    ~EventTarget() = default;
};

} // namespace engine
