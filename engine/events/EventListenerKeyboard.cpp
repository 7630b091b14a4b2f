/*
 * Hands out autoreleased keyboard listeners whose callbacks start empty.
 */
#include "engine/events/EventListenerKeyboard.h"

namespace engine {

EventListenerKeyboard* EventListenerKeyboard::create() {
    return createAutoreleased<EventListenerKeyboard>();
}

} // namespace engine
