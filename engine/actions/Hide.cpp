/*
 * Turns the target's visibility off in one call, and does nothing without a target.
 */
#include "engine/actions/Hide.h"

#include "engine/actions/ActionTarget.h"

namespace engine {

Hide* Hide::create() {
    return createAutoreleased<Hide>();
}

void Hide::execute() {
    if (target_) target_->setActionVisible(false);
}

Action* Hide::clone() const {
    return Hide::create();
}

} // namespace engine
