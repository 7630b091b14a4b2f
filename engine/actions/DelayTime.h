/*
 * Lets time pass without touching the target: its update ignores the progress it is given.
 */
#pragma once
#include "engine/actions/Action.h"

namespace engine {

// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration);
    void update(float) override {}
    Action* clone() const override;
};

} // namespace engine
