#pragma once
// Base of all listeners. A listener is registered either with scene-graph priority (attached to a node:
// active only while that node is on screen, removed with it) or with a fixed priority (not 0).
#include "engine/base/Ref.h"

namespace engine {

class EventTarget;

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD, CUSTOM };

    Type getType() const { return type_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Set by the dispatcher.
    EventTarget* getAssociatedTarget() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    bool isRegistered() const { return registered_; }

protected:
    explicit EventListener(Type type) : type_(type) {}

private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    EventTarget* node_ = nullptr; // not retained: the node removes its listeners when it is destroyed
    int fixedPriority_ = 0;
};

} // namespace engine
