#pragma once
#include "engine/actions/Action.h"

namespace engine {

// Scales the target to a uniform scale or to separate x and y scales.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    bool isMotion() const override { return true; }
    bool isAbsoluteMotion() const override { return true; }
    Action* clone() const override;

private:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

} // namespace engine
