#pragma once
#include "engine/actions/Action.h"

namespace engine {

// Rotates the target by an angle in degrees (clockwise), from its rotation when it starts.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaDegrees);
    bool init(float duration, float deltaDegrees);
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    bool isMotion() const override { return true; }
    Action* clone() const override;

private:
    float start_ = 0, delta_ = 0;
};

} // namespace engine
