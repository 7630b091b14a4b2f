#pragma once
#include "engine/actions/Action.h"
#include "engine/base/Color.h"

namespace engine {

// Changes the target's colour; a duration of 0 tints at once (on the action's first step).
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b) {
        return create(duration, Color3B(r, g, b));
    }
    bool init(float duration, const Color3B& color);
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    Action* clone() const override;

private:
    Color3B start_, end_;
};

} // namespace engine
