/*
 * Keeps one event name together with the callback for it; create() takes both, init() stores them
 * and the accessors hand them back.
 */
#pragma once
#include "engine/events/EventListener.h"

#include <functional>
#include <string>

namespace engine {

class EventCustom;

// Hears custom events of one name.
class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName,
                                       std::function<void(EventCustom*)> callback);
    bool init(const std::string& eventName, std::function<void(EventCustom*)> callback);

    const std::string& getEventName() const { return eventName_; }
    // A reference, not a copy: it must not be used after the listener is gone.
    const std::function<void(EventCustom*)>& callback() const { return callback_; }

protected:
    EventListenerCustom() : EventListener(Type::CUSTOM) {}
    GT_CREATE_FRIEND;

private:
    std::string eventName_;
    std::function<void(EventCustom*)> callback_;
};

} // namespace engine
