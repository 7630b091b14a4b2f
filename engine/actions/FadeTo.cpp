/*
 * Fades opacity in a straight line from the value read off the target at start to a fixed end
 * value.
 */
#include "engine/actions/FadeTo.h"

#include "engine/actions/ActionTarget.h"

#include <cmath>

namespace engine {

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return createAutoreleased<FadeTo>(duration, opacity);
}

bool FadeTo::init(float duration, uint8_t opacity) {
    end_ = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    if (target) start_ = target->actionOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    if (t >= 1) {
        target_->setActionOpacity(end_);
        return;
    }
    // Worked out in float and rounded to nearest: from 200 to 100 at t = 0.25 gives 175.
    target_->setActionOpacity(
        static_cast<uint8_t>(std::lround(start_ + (static_cast<float>(end_) - start_) * t)));
}

Action* FadeTo::clone() const {
    return FadeTo::create(duration_, end_);
}

} // namespace engine
