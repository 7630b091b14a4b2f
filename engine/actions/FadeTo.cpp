#include "engine/actions/FadeTo.h"

#include "engine/scene/Node.h"

#include <cmath>

namespace engine {

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return createAutoreleased<FadeTo>(duration, opacity);
}

bool FadeTo::init(float duration, uint8_t opacity) {
    end_ = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    if (t >= 1) {
        target_->setOpacity(end_);
        return;
    }
    target_->setOpacity(static_cast<uint8_t>(std::lround(start_ + (static_cast<float>(end_) - start_) * t)));
}

Action* FadeTo::clone() const {
    return FadeTo::create(duration_, end_);
}

} // namespace engine
