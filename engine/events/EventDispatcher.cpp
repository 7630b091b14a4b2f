/*
 * Keeps the registered listeners and delivers custom events, keys and touches to them in priority
 * and drawing order. A dispatch collects the indices of matching entries into a list and then
 * calls the listeners one by one. Callbacks may add or remove listeners or dispatch again, so
 * while dispatching_ is above zero entries_ keeps its size and order: additions wait in added_ and
 * removals only set a mark. The outermost endDispatch() merges and cleans the lists. Touches also
 * have state between calls: the listeners that claimed a press are stored in touches_ and receive
 * its later phases.
 */
#include "engine/events/EventDispatcher.h"

#include "engine/base/Log.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/EventTarget.h"

#include <algorithm>
#include <limits>

namespace engine {

namespace {
// Marks a candidate that collectSceneGraph() has already put in the order; no real index reaches
// this value.
constexpr std::size_t PLACED = std::numeric_limits<std::size_t>::max();

// Walks up the parents. A node counts as its own descendant.
bool isDescendantOf(const EventTarget* node, const EventTarget* ancestor) {
    for (const EventTarget* p = node; p; p = p->eventParent())
        if (p == ancestor) return true;
    return false;
}
} // namespace

EventDispatcher::~EventDispatcher() {
    // Listeners' callbacks may own nodes whose destructors call back in here: empty the lists first.
    std::vector<Entry> dying = std::move(entries_);
    // These locals release their references when the function returns, after the members have been
    // emptied and the listeners marked as unregistered.
    std::vector<Entry> dyingAdded = std::move(added_);
    std::vector<TouchState> dyingTouches = std::move(touches_);
    entries_.clear();
    added_.clear();
    touches_.clear();
    for (Entry& entry : dying)
        entry.listener->registered_ = false;
    for (Entry& entry : dyingAdded)
        entry.listener->registered_ = false;
}

// --- registration --------------------------------------------------------------------------------------

bool EventDispatcher::registerListener(EventListener* listener, EventTarget* node, int fixedPriority) {
    if (!listener) {
        GT_LOGE("EventDispatcher", "cannot register a null listener");
        return false;
    }
    // A listener stores a single node and a single priority, so a second registration would
    // overwrite those the first entry relies on.
    if (listener->registered_) {
        GT_LOGW("EventDispatcher", "listener is already registered");
        return false;
    }
    // The entry holds a reference to the listener. During a dispatch it goes into added_, so the
    // new listener hears neither the current event nor one nested in it, only events after the
    // outermost dispatch has ended.
    listener->registered_ = true;
    listener->node_ = node;
    listener->fixedPriority_ = fixedPriority;
    (dispatching_ > 0 ? added_ : entries_).push_back(Entry{RefPtr<EventListener>(listener), false});
    return true;
}

// Leaves the entry in its list so that the indices held by running dispatches stay right. Since
// registered_ drops at once, a callback may remove a listener and register it again straight away;
// the old entry stays dead through its own flag while the new one waits in added_.
void EventDispatcher::markRemoved(Entry& entry) {
    entry.removed = true;
    entry.listener->registered_ = false;
    entry.listener->node_ = nullptr;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, EventTarget* node) {
    // Without a node, a listener of priority 0 would be stored but isActive() would reject it each
    // time.
    if (!node) {
        GT_LOGE("EventDispatcher", "scene-graph listener without a node");
        return;
    }
    registerListener(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    // Priority 0 is how isActive() and collect() recognise scene-graph listeners, so a fixed
    // listener must have another number.
    if (fixedPriority == 0) {
        GT_LOGE("EventDispatcher", "fixed priority 0 is reserved for scene-graph listeners");
        return;
    }
    registerListener(listener, nullptr, fixedPriority);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    auto mark = [listener](std::vector<Entry>& list) {
        for (Entry& entry : list)
            if (!entry.removed && entry.listener.get() == listener) markRemoved(entry);
    };
    mark(entries_);
    mark(added_);
    compactIfIdle();
}

void EventDispatcher::removeEventListenersForTarget(EventTarget* node, bool recursive) {
    if (!node) return;
    auto mark = [node, recursive](std::vector<Entry>& list) {
        for (Entry& entry : list) {
            EventListener* listener = entry.listener.get();
            // The removed check matters for a listener registered again during this dispatch: its
            // old entry shares node_ with the new one, and marking the old entry would clear node_
            // before the new entry in added_ is examined.
            if (entry.removed || !listener->node_) continue;
            if (listener->node_ == node || (recursive && isDescendantOf(listener->node_, node)))
                markRemoved(entry);
        }
    };
    mark(entries_);
    mark(added_);
    compactIfIdle();
}

void EventDispatcher::removeAllEventListeners() {
    for (std::vector<Entry>* list : {&entries_, &added_})
        for (Entry& entry : *list)
            markRemoved(entry);
    // During a dispatch the touches stay stored, but their claimers are no longer registered, so
    // dispatchTouchPhase() passes them over.
    if (dispatching_ == 0) touches_.clear();
    compactIfIdle();
}

// Counts listeners still waiting in added_ and leaves out entries marked as removed.
std::size_t EventDispatcher::listenerCount() const {
    std::size_t count = 0;
    for (const Entry& entry : entries_)
        count += entry.removed ? 0 : 1;
    for (const Entry& entry : added_)
        count += entry.removed ? 0 : 1;
    return count;
}

// --- ordering ------------------------------------------------------------------------------------------

bool EventDispatcher::isActive(const Entry& entry) const {
    if (entry.removed) return false;
    const EventListener* listener = entry.listener.get();
    if (!listener->enabled_) return false;
    if (listener->fixedPriority_ != 0) return true;
    return listener->node_ && listener->node_->isEventTargetRunning();
}

// The outermost dispatch uses list 0 and one started from its callback uses list 1. With a single
// list, the inner collect() would clear the order the outer loop is still walking.
std::vector<std::size_t>& EventDispatcher::scratch() {
    // Called after beginDispatch(): one list per nesting level.
    while (scratch_.size() < static_cast<std::size_t>(dispatching_))
        scratch_.emplace_back();
    return scratch_[dispatching_ - 1];
}

// Appends candidates from front to back, the reverse of drawing: children drawn over the node with
// the topmost first, then the node's own listeners in registration order, then the children drawn
// beneath it. With three children of which one is below, the visit goes child 2, child 1, node,
// child 0.
void EventDispatcher::collectSceneGraph(EventTarget* node, std::vector<std::size_t>& candidates,
                                        std::vector<std::size_t>& out) {
    // Once every candidate has its place, the rest of the tree need not be walked.
    if (unplaced_ == 0) return;
    const std::size_t count = node->eventChildCount();
    const std::size_t firstOnTop = node->eventChildrenBelow(); // the children drawn after the node
    for (std::size_t i = count; i > firstOnTop; --i)
        collectSceneGraph(node->eventChild(i - 1), candidates, out);
    for (std::size_t& candidate : candidates) {
        if (candidate != PLACED && entries_[candidate].listener->node_ == node) {
            out.push_back(candidate);
            candidate = PLACED;
            --unplaced_;
        }
    }
    for (std::size_t i = firstOnTop; i > 0; --i)
        collectSceneGraph(node->eventChild(i - 1), candidates, out);
}

// Fills out with indices into entries_ in calling order: negative priorities ascending, then the
// scene graph from front to back, then positive priorities ascending. Registered priorities 5, -2,
// 0, 3, -7 come out as -7, -2, 0, 3, 5. No listener is called in here, so nested dispatches can
// share candidates_ and unplaced_.
void EventDispatcher::collect(int type, const std::string* customName, std::vector<std::size_t>& out) {
    out.clear();
    auto matches = [&](const Entry& entry) {
        // The type test has to come first: the cast below is valid only for custom listeners, and
        // a name is passed only together with that type.
        if (!isActive(entry) || static_cast<int>(entry.listener->getType()) != type) return false;
        if (!customName) return true;
        return static_cast<const EventListenerCustom*>(entry.listener.get())->getEventName() == *customName;
    };
    auto priorityOf = [this](std::size_t index) { return entries_[index].listener->fixedPriority_; };
    // Insertion sort keeps registration order among equal priorities and needs no buffer.
    auto sortByPriority = [&](std::size_t from) {
        for (std::size_t i = from + 1; i < out.size(); ++i)
            for (std::size_t j = i; j > from && priorityOf(out[j - 1]) > priorityOf(out[j]); --j)
                std::swap(out[j - 1], out[j]);
    };

    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (matches(entries_[i]) && entries_[i].listener->fixedPriority_ < 0) out.push_back(i);
    sortByPriority(0);

    candidates_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (matches(entries_[i]) && entries_[i].listener->fixedPriority_ == 0) candidates_.push_back(i);
    if (!candidates_.empty()) {
        unplaced_ = candidates_.size();
        if (sceneRoot_) collectSceneGraph(sceneRoot_, candidates_, out);
        // Running nodes outside the running scene (the outgoing scene of a transition) come last.
        for (std::size_t candidate : candidates_)
            if (candidate != PLACED) out.push_back(candidate);
    }

    // Sorting starts here so that the negative and scene-graph parts already in out keep their
    // order.
    const std::size_t positiveStart = out.size();
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (matches(entries_[i]) && entries_[i].listener->fixedPriority_ > 0) out.push_back(i);
    sortByPriority(positiveStart);
}

// Closes the level opened by beginDispatch(). The level drops first, since compactIfIdle() does
// nothing while a dispatch is running.
void EventDispatcher::endDispatch() {
    --dispatching_;
    compactIfIdle();
}

void EventDispatcher::compactIfIdle() {
    if (dispatching_ > 0) return;
    for (Entry& entry : added_)
        if (!entry.removed) entries_.push_back(std::move(entry));
    // A non-empty added_ counts as work too, because the list must be emptied even when all its
    // entries moved over.
    const bool anyRemoved = !added_.empty() || std::any_of(entries_.begin(), entries_.end(),
                                                           [](const Entry& e) { return e.removed; });
    if (!anyRemoved) return;
    // A listener's callback can own the last reference to nodes whose destructors call back in here:
    // make the lists consistent before those references go.
    std::vector<Entry> dying = std::move(added_);
    added_.clear();
    // Removed entries are moved out before the erase, so erasing releases no listener. The
    // references go when dying is destroyed at the end of the function, with both lists already in
    // order.
    for (Entry& entry : entries_)
        if (entry.removed) dying.push_back(std::move(entry));
    std::erase_if(entries_, [](const Entry& e) { return e.removed || !e.listener; });
}

// --- custom events and keys ------------------------------------------------------------------------

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    // A custom event usually changes what is on screen (a platform callback, a dialog's result).
    ++inputEvents_;
    // Custom events are delivered even when inputEnabled_ is off; that switch is read only for
    // keys and touches.
    beginDispatch();
    std::vector<std::size_t>& order = scratch();
    collect(static_cast<int>(EventListener::Type::CUSTOM), &eventName, order);
    EventCustom event(eventName);
    event.setUserData(userData);
    for (std::size_t index : order) {
        if (!isActive(entries_[index])) continue; // removed by an earlier listener of this event
        // Holds the listener, and with it the callback being run, for the length of the call,
        // whatever the callback does to its registration.
        RefPtr<EventListener> keep = entries_[index].listener;
        const auto& callback = static_cast<EventListenerCustom*>(keep.get())->callback();
        if (callback) callback(&event);
        if (event.isStopped()) break;
    }
    endDispatch();
}

// Returns whether a listener stopped the event, which is how dispatchKey() learns that the key was
// used.
bool EventDispatcher::deliverKey(KeyCode key, bool released) {
    beginDispatch();
    std::vector<std::size_t>& order = scratch();
    collect(static_cast<int>(EventListener::Type::KEYBOARD), nullptr, order);
    Event event(Event::Type::KEYBOARD);
    for (std::size_t index : order) {
        if (!isActive(entries_[index])) continue;
        RefPtr<EventListener> keep = entries_[index].listener;
        auto* listener = static_cast<EventListenerKeyboard*>(keep.get());
        const auto& callback = released ? listener->onKeyReleased : listener->onKeyPressed;
        if (callback) callback(key, &event);
        if (event.isStopped()) break;
    }
    endDispatch();
    return event.isStopped();
}

void EventDispatcher::dispatchKey(KeyCode key, bool released) {
    if (!inputEnabled_) return;
    // Counted once even if the key is delivered a second time as BACK. Press and release are
    // judged separately, so a listener that wants Escape for itself must stop both events.
    ++inputEvents_;
    // Escape and Backspace are the back key unless a listener uses them as themselves.
    if (!deliverKey(key, released) && isBackAlias(key)) deliverKey(KeyCode::BACK, released);
}

void EventDispatcher::dispatchKeyPressed(KeyCode key) {
    dispatchKey(key, false);
}

void EventDispatcher::dispatchKeyReleased(KeyCode key) {
    dispatchKey(key, true);
}

// --- touches -------------------------------------------------------------------------------------------

EventDispatcher::TouchState* EventDispatcher::findTouch(int id) {
    for (TouchState& state : touches_)
        if (state.id == id) return &state;
    return nullptr;
}

// Asks the touch listeners in order who wants the press. If A claims without swallowing and B
// claims and swallows, both are stored and listeners after B are not asked. A listener that
// declines hears nothing more of this touch.
void EventDispatcher::dispatchTouchBegan(int id, const Vec2& location) {
    if (!inputEnabled_) return;
    ++inputEvents_;
    // A new press with the id of a touch that never ended: the old one is forgotten.
    std::erase_if(touches_, [id](const TouchState& s) { return s.id == id; });
    RefPtr<Touch> touch(Touch::create(id, location));
    if (!touch) return;

    beginDispatch();
    std::vector<std::size_t>& order = scratch();
    collect(static_cast<int>(EventListener::Type::TOUCH_ONE_BY_ONE), nullptr, order);
    Event event(Event::Type::TOUCH);
    std::vector<RefPtr<EventListener>> claimers;
    for (std::size_t index : order) {
        if (!isActive(entries_[index])) continue;
        RefPtr<EventListener> keep = entries_[index].listener;
        auto* listener = static_cast<EventListenerTouchOneByOne*>(keep.get());
        if (!listener->onTouchBegan) continue;
        const bool claimed = listener->onTouchBegan(touch.get(), &event);
        // A listener that removed itself inside the callback is not recorded, even if it claimed
        // the touch.
        if (claimed && listener->isRegistered()) {
            claimers.push_back(keep);
            if (listener->isSwallowTouches()) break;
        }
        if (event.isStopped()) break;
    }
    endDispatch();
    // Without a claimer nothing is stored, so later phases of this id find no touch and return at
    // once.
    if (!claimers.empty()) touches_.push_back(TouchState{id, touch, std::move(claimers)});
}

void EventDispatcher::dispatchTouchPhase(int id, const Vec2& location, Phase phase) {
    TouchState* state = findTouch(id);
    // Leaves before the counter, so phases of unclaimed touches are not counted as input.
    if (!state) return;
    ++inputEvents_;
    state->touch->setLocation(location);
    // An own reference, because a callback may change touches_ and leave state pointing nowhere.
    // From the first delivery on, the code works with this touch and the id instead.
    RefPtr<Touch> touch = state->touch;

    auto deliver = [&](EventListener* base, Event& event) {
        // Only claimers still registered (and, for scene-graph ones, still on screen) hear the rest.
        if (!base->isRegistered()) return;
        // Priority 0 means scene-graph, so the node must still exist for the listener and be
        // running. enabled_ is not consulted: a listener disabled after its claim still gets the
        // later phases.
        if (base->getFixedPriority() == 0 &&
            !(base->getAssociatedTarget() && base->getAssociatedTarget()->isEventTargetRunning()))
            return;
        auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
        switch (phase) {
        case Phase::MOVED:
            if (listener->onTouchMoved) listener->onTouchMoved(touch.get(), &event);
            break;
        case Phase::ENDED:
            if (listener->onTouchEnded) listener->onTouchEnded(touch.get(), &event);
            break;
        case Phase::CANCELLED:
            if (listener->onTouchCancelled) listener->onTouchCancelled(touch.get(), &event);
            break;
        }
    };

    beginDispatch();
    Event event(Event::Type::TOUCH);
    if (phase == Phase::MOVED) {
        // The touch stays: walk its claimers by position, looking the touch up again after each call.
        for (std::size_t i = 0;; ++i) {
            TouchState* current = findTouch(id);
            // A callback may end this touch and begin another with the same id. Comparing the
            // touch object, not just the id, keeps this move from reaching the new claimers.
            if (!current || current->touch != touch || i >= current->claimers.size()) break;
            RefPtr<EventListener> keep = current->claimers[i];
            deliver(keep.get(), event);
            if (event.isStopped()) break;
        }
    } else {
        // The touch is over: take it out first so handlers see a consistent state.
        std::vector<RefPtr<EventListener>> claimers = std::move(state->claimers);
        std::erase_if(touches_, [id](const TouchState& s) { return s.id == id; });
        for (const RefPtr<EventListener>& listener : claimers) {
            deliver(listener.get(), event);
            if (event.isStopped()) break;
        }
    }
    endDispatch();
}

void EventDispatcher::dispatchTouchMoved(int id, const Vec2& location) {
    if (!inputEnabled_) return;
    dispatchTouchPhase(id, location, Phase::MOVED);
}

void EventDispatcher::dispatchTouchEnded(int id, const Vec2& location) {
    // The phase is dropped before touches_ is examined, so a touch released while input is off
    // stays stored until something else takes it out, such as cancelAllTouches() or a new press
    // with its id.
    if (!inputEnabled_) return;
    dispatchTouchPhase(id, location, Phase::ENDED);
}

void EventDispatcher::dispatchTouchCancelled(int id, const Vec2& location) {
    if (!inputEnabled_) return;
    dispatchTouchPhase(id, location, Phase::CANCELLED);
}

// Calls dispatchTouchPhase() directly, so claimers are told even while input is disabled. The loop
// advances because a cancelled touch is taken out of touches_ before its handlers run; each one is
// sent with its last known location.
void EventDispatcher::cancelAllTouches() {
    while (!touches_.empty()) {
        const TouchState& state = touches_.front();
        dispatchTouchPhase(state.id, state.touch->getLocation(), Phase::CANCELLED);
    }
}

} // namespace engine
