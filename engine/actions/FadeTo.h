/*
 * Declares a fade whose end opacity is fixed at creation, while its start opacity is read from the
 * target whenever the action starts.
 */
#pragma once
#include "engine/actions/Action.h"

#include <cstdint>

namespace engine {

// Changes the target's opacity (0..255).
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    Action* clone() const override;

private:
    uint8_t start_ = 255, end_ = 255;
};

} // namespace engine
