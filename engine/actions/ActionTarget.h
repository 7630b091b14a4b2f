#pragma once
// What an action changes over time: a node (engine/scene's Node implements this). Actions know their
// target only through it, so this floor needs nothing of the scene.
#include "engine/base/Color.h"
#include "engine/base/Vec2.h"

#include <cstdint>

namespace engine {

class ActionTarget {
public:
    virtual Vec2 actionPosition() const = 0;
    virtual void setActionPosition(const Vec2& position) = 0;
    // Scale on x and y.
    virtual Vec2 actionScale() const = 0;
    virtual void setActionScale(float scaleX, float scaleY) = 0;
    // Degrees, clockwise.
    virtual float actionRotation() const = 0;
    virtual void setActionRotation(float degrees) = 0;
    virtual uint8_t actionOpacity() const = 0;
    virtual void setActionOpacity(uint8_t opacity) = 0;
    virtual Color3B actionColor() const = 0;
    virtual void setActionColor(const Color3B& color) = 0;
    virtual void setActionVisible(bool visible) = 0;
    // The share a progress display shows, in percent; a target that shows none ignores it.
    virtual void setActionPercentage(float /*percentage*/) {}
    // The engine running the target plays with reduced motion (ActionInterval::isMotion, RepeatForever).
    virtual bool isActionMotionReduced() const = 0;

protected:
    ~ActionTarget() = default;
};

} // namespace engine
