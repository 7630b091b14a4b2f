#include "engine/actions/Action.h"

#include "engine/actions/ActionTarget.h"

namespace engine {

namespace {
// Float sums of frame steps (60 x 1/60 s) land a hair short of whole seconds; a tenth of a
// millisecond is far below one frame and keeps "ends after its duration" exact in frames.
constexpr float TIME_EPSILON = 1e-4f;
} // namespace

void Action::startWithTarget(ActionTarget* target) {
    target_ = target;
}

bool Action::reducedMotion() const {
    return target_ && target_->isActionMotionReduced();
}

void Action::stop() {
    target_ = nullptr;
}

bool ActionInterval::initWithDuration(float seconds) {
    duration_ = seconds > 0 ? seconds : 0;
    return true;
}

void ActionInterval::startWithTarget(ActionTarget* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
    passOver_ = false;
}

void ActionInterval::step(float dt) {
    const bool first = firstTick_;
    firstTick_ = false;
    elapsed_ += dt > 0 ? dt : 0;
    if (isMotion() && reducedMotion()) {
        if (first && !passOver_) update(1);
        return;
    }
    float t = 1;
    if (duration_ > 0 && elapsed_ < duration_ - TIME_EPSILON) t = elapsed_ / duration_;
    update(t);
}

bool ActionInterval::isDone() const {
    return !firstTick_ && elapsed_ >= duration_ - TIME_EPSILON;
}

void ActionInstant::startWithTarget(ActionTarget* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    if (done_) return;
    done_ = true;
    execute();
}

} // namespace engine
