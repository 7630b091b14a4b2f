#pragma once
#include "engine/actions/Action.h"

#include <functional>

namespace engine {

// Calls a function (on the main thread, during the action step).
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    bool init(std::function<void()> function);
    void execute() override;
    Action* clone() const override;

private:
    std::function<void()> function_;
};

} // namespace engine
