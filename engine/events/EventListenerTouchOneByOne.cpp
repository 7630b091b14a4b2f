/*
 * Hands out autoreleased touch listeners, without callbacks and not swallowing.
 */
#include "engine/events/EventListenerTouchOneByOne.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createAutoreleased<EventListenerTouchOneByOne>();
}

} // namespace engine
