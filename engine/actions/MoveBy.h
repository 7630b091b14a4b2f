#pragma once
#include "engine/actions/Action.h"
#include "engine/base/Vec2.h"

namespace engine {

// Moves the target by a delta, starting from where it is when the action starts.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta);
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    bool isMotion() const override { return true; }
    Action* clone() const override;

private:
    Vec2 start_, delta_;
};

} // namespace engine
