#include "engine/actions/ProgressFromTo.h"

#include "engine/actions/ActionTarget.h"

namespace engine {

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    return createAutoreleased<ProgressFromTo>(duration, fromPercentage, toPercentage);
}

bool ProgressFromTo::init(float duration, float fromPercentage, float toPercentage) {
    from_ = fromPercentage;
    to_ = toPercentage;
    return initWithDuration(duration);
}

void ProgressFromTo::update(float t) {
    // Only a target that shows a percentage (a progress ring) takes it; on any other the action just waits.
    if (target_) target_->setActionPercentage(t >= 1 ? to_ : from_ + (to_ - from_) * t);
}

Action* ProgressFromTo::clone() const {
    return ProgressFromTo::create(duration_, from_, to_);
}

} // namespace engine
