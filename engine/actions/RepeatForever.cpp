#include "engine/actions/RepeatForever.h"

namespace engine {

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return createAutoreleased<RepeatForever>(action);
}

bool RepeatForever::init(ActionInterval* action) {
    if (!action) return false;
    inner_ = action;
    return true;
}

void RepeatForever::startWithTarget(ActionTarget* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    // A loop is decoration (a spinning gear, a bobbing arrow): with reduced motion it holds still.
    if (reducedMotion()) return;
    ActionTarget* const target = target_;
    RefPtr<ActionInterval> inner = inner_;
    inner->step(dt);
    if (target_ != target || !inner->isDone()) return;
    // Restart and carry the time past the end into the next round (once: a zero-length inner action
    // must not spin).
    const float leftover = inner->getElapsed() - inner->getDuration();
    inner->stop();
    inner->startWithTarget(target);
    if (leftover > 0 && inner->getDuration() > 0) inner->step(leftover);
}

Action* RepeatForever::clone() const {
    return RepeatForever::create(static_cast<ActionInterval*>(inner_->clone()));
}

} // namespace engine
