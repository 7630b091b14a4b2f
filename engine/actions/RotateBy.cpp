/*
 * Turns the target by a fixed angle, counted from the rotation captured at start.
 */
#include "engine/actions/RotateBy.h"

#include "engine/actions/ActionTarget.h"

namespace engine {

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
    return createAutoreleased<RotateBy>(duration, deltaDegrees);
}

bool RotateBy::init(float duration, float deltaDegrees) {
    delta_ = deltaDegrees;
    return initWithDuration(duration);
}

void RotateBy::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    if (target) start_ = target->actionRotation();
}

void RotateBy::update(float t) {
    // The angle is not wrapped: from 350 by 20 degrees it ends at 370, so the turn keeps its
    // direction.
    if (target_) target_->setActionRotation(start_ + delta_ * t);
}

Action* RotateBy::clone() const {
    return RotateBy::create(duration_, delta_);
}

} // namespace engine
