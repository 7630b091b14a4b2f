/*
 * Moves the target along a fixed delta from the position captured at start.
 */
#include "engine/actions/MoveBy.h"

#include "engine/actions/ActionTarget.h"

namespace engine {

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return createAutoreleased<MoveBy>(duration, delta);
}

bool MoveBy::init(float duration, const Vec2& delta) {
    delta_ = delta;
    return initWithDuration(duration);
}

void MoveBy::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    if (target) start_ = target->actionPosition();
}

void MoveBy::update(float t) {
    // Computed from start_ each time, so steps do not add up errors: x from 10 by 40 at t = 0.5 is
    // 30.
    if (target_) target_->setActionPosition(start_ + delta_ * t);
}

Action* MoveBy::clone() const {
    return MoveBy::create(duration_, delta_);
}

} // namespace engine
