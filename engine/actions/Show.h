#pragma once
#include "engine/actions/Action.h"

namespace engine {

// Makes the target visible.
class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    void execute() override;
    Action* clone() const override;
};

} // namespace engine
