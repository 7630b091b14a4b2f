#pragma once
#include "engine/actions/Action.h"

namespace engine {

// Makes the target invisible.
class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    void execute() override;
    Action* clone() const override;
};

} // namespace engine
