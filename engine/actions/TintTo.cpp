/*
 * Blends the target's colour, channel by channel, from the one captured at start to a fixed end
 * colour, which the last step sets directly.
 */
#include "engine/actions/TintTo.h"

#include "engine/actions/ActionTarget.h"

#include <cmath>

namespace engine {

namespace {
// Rounds to the nearest whole value: 200 to 100 at t = 0.5 gives 150. With t from 0 to 1 the
// result stays between the two ends.
uint8_t mix(uint8_t from, uint8_t to, float t) {
    return static_cast<uint8_t>(std::lround(from + (static_cast<float>(to) - from) * t));
}
} // namespace

TintTo* TintTo::create(float duration, const Color3B& color) {
    return createAutoreleased<TintTo>(duration, color);
}

bool TintTo::init(float duration, const Color3B& color) {
    end_ = color;
    return initWithDuration(duration);
}

void TintTo::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    if (target) start_ = target->actionColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    if (t >= 1) {
        target_->setActionColor(end_);
        return;
    }
    target_->setActionColor(
        Color3B(mix(start_.r, end_.r, t), mix(start_.g, end_.g, t), mix(start_.b, end_.b, t)));
}

Action* TintTo::clone() const {
    return TintTo::create(duration_, end_);
}

} // namespace engine
