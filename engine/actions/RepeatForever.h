#pragma once
#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"

namespace engine {

// Restarts an interval action each time it ends, until stopped.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    void startWithTarget(ActionTarget* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    Action* clone() const override;

private:
    RefPtr<ActionInterval> inner_;
};

} // namespace engine
