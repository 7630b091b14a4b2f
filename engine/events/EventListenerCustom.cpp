/*
 * Builds autoreleased listeners that pair an event name with the callback to run for it.
 */
#include "engine/events/EventListenerCustom.h"

namespace engine {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback) {
    return createAutoreleased<EventListenerCustom>(eventName, std::move(callback));
}

bool EventListenerCustom::init(const std::string& eventName, std::function<void(EventCustom*)> callback) {
    // Copied, so the caller's string need not outlive the call.
    eventName_ = eventName;
    callback_ = std::move(callback);
    return true;
}

} // namespace engine
