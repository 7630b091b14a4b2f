#pragma once
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListener.h"

#include <functional>

namespace engine {

class Event;

// Key presses and releases (the game acts on release).
class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    bool init() { return true; }

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

protected:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
    GT_CREATE_FRIEND;
};

} // namespace engine
