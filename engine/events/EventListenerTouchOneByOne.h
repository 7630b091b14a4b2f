#pragma once
// Touches one at a time: a listener claims a touch by returning true from onTouchBegan; moved and
// ended then go only to the claimer. A swallowing claimer stops later listeners from seeing the touch.
#include "engine/events/EventListener.h"

#include <functional>

namespace engine {

class Event;
class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    bool init() { return true; }

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

protected:
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    GT_CREATE_FRIEND;

private:
    bool swallow_ = false;
};

} // namespace engine
