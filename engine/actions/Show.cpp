/*
 * Turns the target's visibility on in one call, and does nothing without a target.
 */
#include "engine/actions/Show.h"

#include "engine/actions/ActionTarget.h"

namespace engine {

Show* Show::create() {
    return createAutoreleased<Show>();
}

void Show::execute() {
    if (target_) target_->setActionVisible(true);
}

Action* Show::clone() const {
    return Show::create();
}

} // namespace engine
