#pragma once
// Delivers touches, keys and custom events. Order for each event: fixed priorities below 0 (lowest
// first), then scene-graph listeners from the node drawn on top downwards, then fixed priorities above 0.
// Scene-graph listeners hear nothing while their node is not on screen (not running or invisible
// parents do not matter: only running nodes count) and go with their node.
#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"

#include <deque>
#include <string>
#include <vector>

namespace engine {

class EventTarget;

class EventDispatcher {
public:
    ~EventDispatcher();

    // Retains the listener. A listener can be registered once.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, EventTarget* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    void removeEventListener(EventListener* listener);
    // Every listener attached to the node (optionally its descendants too).
    void removeEventListenersForTarget(EventTarget* node, bool recursive = false);
    void removeAllEventListeners();
    std::size_t listenerCount() const;

    // Custom events: synchronous; returns when every listener has run.
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // Input from the backend (design points). One touch at a time per id.
    void dispatchTouchBegan(int id, const Vec2& location);
    void dispatchTouchMoved(int id, const Vec2& location);
    void dispatchTouchEnded(int id, const Vec2& location);
    void dispatchTouchCancelled(int id, const Vec2& location);
    // Escape and Backspace go to the listeners as themselves, then, unless one stopped them, as BACK.
    void dispatchKeyPressed(KeyCode key);
    void dispatchKeyReleased(KeyCode key);

    // Scene-graph listeners need to know the drawing order; the engine sets the running scene.
    void setSceneRoot(EventTarget* root) { sceneRoot_ = root; }
    EventTarget* sceneRoot() const { return sceneRoot_; }

    // While input is disabled (a scene transition runs) touches and keys are dropped; custom events
    // still go through.
    void setInputEnabled(bool enabled) { inputEnabled_ = enabled; }
    bool isInputEnabled() const { return inputEnabled_; }
    // Tells every claimer of a touch in progress that it was cancelled, and forgets the touches.
    void cancelAllTouches();
    // Number of touch and key events delivered so far (the engine redraws after input).
    unsigned inputEventCount() const { return inputEvents_; }

private:
    struct Entry {
        RefPtr<EventListener> listener;
        bool removed = false;
    };
    struct TouchState {
        int id = 0;
        RefPtr<Touch> touch;
        std::vector<RefPtr<EventListener>> claimers; // in the order they claimed
    };
    enum class Phase { MOVED, ENDED, CANCELLED };

    bool registerListener(EventListener* listener, EventTarget* node, int fixedPriority);
    // Unregisters the entry's listener; the entry itself goes at the next compaction.
    static void markRemoved(Entry& entry);
    // Fills `out` with indices into entries_ of the active listeners of `type`, in delivery order.
    void collect(int type, const std::string* customName, std::vector<std::size_t>& out);
    void collectSceneGraph(EventTarget* node, std::vector<std::size_t>& candidates,
                           std::vector<std::size_t>& out);
    bool isActive(const Entry& entry) const;
    std::vector<std::size_t>& scratch();
    void beginDispatch() { ++dispatching_; }
    void endDispatch();
    // Joins listeners added during a dispatch and drops removed ones, unless a dispatch is running.
    void compactIfIdle();
    TouchState* findTouch(int id);
    void dispatchTouchPhase(int id, const Vec2& location, Phase phase);
    void dispatchKey(KeyCode key, bool released);
    // One pass over the keyboard listeners; true when one stopped the event.
    bool deliverKey(KeyCode key, bool released);

    std::vector<Entry> entries_;
    std::vector<Entry> added_; // registered during a dispatch; they join when it ends
    std::vector<TouchState> touches_;
    // One reusable index list per nesting level (a touch handler may post a custom event).
    std::deque<std::vector<std::size_t>> scratch_; // deque: growing keeps outer lists in place
    std::vector<std::size_t> candidates_;
    std::size_t unplaced_ = 0;
    EventTarget* sceneRoot_ = nullptr;
    int dispatching_ = 0;
    bool inputEnabled_ = true;
    unsigned inputEvents_ = 0;
};

} // namespace engine
