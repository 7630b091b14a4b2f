#include "engine/actions/ProgressFromTo.h"

#include "engine/scene/ProgressRing.h"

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
    // Only a ProgressRing has a percentage; on any other node the action just waits.
    if (auto* ring = dynamic_cast<ProgressRing*>(target_))
        ring->setPercentage(t >= 1 ? to_ : from_ + (to_ - from_) * t);
}

Action* ProgressFromTo::clone() const {
    return ProgressFromTo::create(duration_, from_, to_);
}

} // namespace engine
