#pragma once
// Delivers touches, keys and custom events. Order for each event: fixed priorities below 0 (lowest
// first), then scene-graph listeners from the node drawn on top downwards, then fixed priorities above 0.
// Scene-graph listeners hear nothing while their node is not on screen (not running or invisible
// parents do not matter: only running nodes count) and go with their node.
#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/events/EventKeyboard.h"

#include <string>
#include <vector>

namespace engine {

class EventListener;
class Node;
class Touch;

class EventDispatcher {
public:
    ~EventDispatcher();

    // Retains the listener. A listener can be registered once.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    void removeEventListener(EventListener* listener);
    // Every listener attached to the node (optionally its descendants too).
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    std::size_t listenerCount() const;

    // Custom events: synchronous; returns when every listener has run.
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // Input from the backend (design points). One touch at a time per id.
    void dispatchTouchBegan(int id, const Vec2& location);
    void dispatchTouchMoved(int id, const Vec2& location);
    void dispatchTouchEnded(int id, const Vec2& location);
    void dispatchTouchCancelled(int id, const Vec2& location);
    void dispatchKeyPressed(KeyCode key);
    void dispatchKeyReleased(KeyCode key);

    // Scene-graph listeners need to know the drawing order; the engine sets the running scene.
    void setSceneRoot(Node* root) { sceneRoot_ = root; }

private:
    struct Registration;
    struct TouchClaim;
    std::vector<EventListener*> orderedListeners(int type) const;

    std::vector<RefPtr<EventListener>> listeners_;
    std::vector<RefPtr<EventListener>> pendingRemoval_;
    Node* sceneRoot_ = nullptr;
    struct Claim {
        int touchId;
        RefPtr<Touch> touch;
        RefPtr<EventListener> listeners[8];
        int count;
    };
    std::vector<Claim> claims_;
    int dispatching_ = 0;
};

} // namespace engine
