/*
 * Scales x and y separately, in a straight line from the scale captured at start to fixed end
 * values; a uniform scale is the same factor for both.
 */
#include "engine/actions/ScaleTo.h"

#include "engine/actions/ActionTarget.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scale) {
    return createAutoreleased<ScaleTo>(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    endX_ = scaleX;
    endY_ = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    startX_ = target->actionScale().x;
    startY_ = target->actionScale().y;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    if (t >= 1) {
        target_->setActionScale(endX_, endY_);
        return;
    }
    // Both axes share t and so arrive together: x from 1 to 3 and y from 1 to 0.5 give 1.5 and
    // 0.875 at t = 0.25.
    target_->setActionScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

Action* ScaleTo::clone() const {
    return ScaleTo::create(duration_, endX_, endY_);
}

} // namespace engine
