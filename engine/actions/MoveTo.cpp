/*
 * Moves the target in a straight line from its position at start to a fixed end point.
 */
#include "engine/actions/MoveTo.h"

#include "engine/actions/ActionTarget.h"

namespace engine {

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return createAutoreleased<MoveTo>(duration, position);
}

bool MoveTo::init(float duration, const Vec2& position) {
    end_ = position;
    return initWithDuration(duration);
}

void MoveTo::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    if (target) start_ = target->actionPosition();
}

void MoveTo::update(float t) {
    // The last step sets end_ itself, so rounding in the interpolation cannot leave the target
    // slightly off.
    if (target_) target_->setActionPosition(t >= 1 ? end_ : start_ + (end_ - start_) * t);
}

Action* MoveTo::clone() const {
    return MoveTo::create(duration_, end_);
}

} // namespace engine
