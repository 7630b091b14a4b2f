#include "engine/actions/Action.h"

#include "engine/runtime/Engine.h"

namespace engine {

namespace {
// Float sums of frame steps (60 x 1/60 s) land a hair short of whole seconds; a tenth of a
// millisecond is far below one frame and keeps "ends after its duration" exact in frames.
constexpr float TIME_EPSILON = 1e-4f;
} // namespace

bool reducedMotion() {
    const Engine* running = Engine::current();
    return running && running->isReducedMotion();
}

void Action::startWithTarget(Node* target) {
    target_ = target;
}

void Action::stop() {
    target_ = nullptr;
}

bool ActionInterval::initWithDuration(float seconds) {
    duration_ = seconds > 0 ? seconds : 0;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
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

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    if (done_) return;
    done_ = true;
    execute();
}

} // namespace engine
