/*
 * Creates and copies a timed action; a clone takes the duration but not the elapsed time.
 */
#include "engine/actions/DelayTime.h"

namespace engine {

DelayTime* DelayTime::create(float duration) {
    return createAutoreleased<DelayTime>(duration);
}

bool DelayTime::init(float duration) {
    return initWithDuration(duration);
}

Action* DelayTime::clone() const {
    return DelayTime::create(duration_);
}

} // namespace engine
