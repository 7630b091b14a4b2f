/*
 * Declares a move to a fixed point, whatever the start position.
 */
#pragma once
#include "engine/actions/Action.h"
#include "engine/base/Vec2.h"

namespace engine {

// Moves the target to an absolute position.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    bool isMotion() const override { return true; }
    // Lets a Sequence with reduced motion pass over this move when another MoveTo comes directly
    // after it.
    bool isAbsoluteMotion() const override { return true; }
    Action* clone() const override;

private:
    Vec2 start_, end_;
};

} // namespace engine
