/*
 * Keeps one flat list of running actions and steps it once per update. Removal has two stages: an
 * entry is marked and its action stopped at once, but it leaves the list only when no update is
 * walking it. Lookups and counts skip marked entries, so callers see a removal immediately.
 */
#include "engine/actions/ActionManager.h"

#include "engine/actions/Action.h"

#include <algorithm>

namespace engine {

ActionManager::~ActionManager() {
    removeAllActions();
}

void ActionManager::addAction(Action* action, ActionTarget* target, bool paused) {
    if (!action || !target) return;
    // An action runs once at a time, so adding it again is ignored even for another target. A
    // marked entry does not count, which lets a callback remove an action and add it back in the
    // same step.
    for (const Entry& entry : entries_)
        if (entry.action.get() == action && !entry.removed) return; // already running
    entries_.push_back(Entry{RefPtr<Action>(action), target, paused, false});
    action->startWithTarget(target);
}

void ActionManager::markRemoved(Entry& entry) {
    if (entry.removed) return;
    // Marked before stop(), so a removal that comes back in from there finds nothing left to do.
    entry.removed = true;
    entry.action->stop();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (Entry& entry : entries_)
        if (entry.action.get() == action) markRemoved(entry);
    compactIfIdle();
}

// Removes only the first match; others with the same tag keep running.
void ActionManager::removeActionByTag(int tag, ActionTarget* target) {
    for (Entry& entry : entries_) {
        if (!entry.removed && entry.target == target && entry.action->getTag() == tag) {
            markRemoved(entry);
            break;
        }
    }
    compactIfIdle();
}

void ActionManager::removeAllActionsFromTarget(ActionTarget* target) {
    for (Entry& entry : entries_)
        if (entry.target == target) markRemoved(entry);
    compactIfIdle();
}

void ActionManager::removeAllActions() {
    for (Entry& entry : entries_)
        markRemoved(entry);
    compactIfIdle();
}

// The pointer is not retained for the caller and may dangle once the action is removed.
Action* ActionManager::getActionByTag(int tag, const ActionTarget* target) const {
    for (const Entry& entry : entries_)
        if (!entry.removed && entry.target == target && entry.action->getTag() == tag)
            return entry.action.get();
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const ActionTarget* target) const {
    std::size_t count = 0;
    for (const Entry& entry : entries_)
        if (!entry.removed && entry.target == target) ++count;
    return count;
}

std::size_t ActionManager::getNumberOfRunningActions() const {
    std::size_t count = 0;
    for (const Entry& entry : entries_)
        if (!entry.removed) ++count;
    return count;
}

// Pausing marks the entries present now; an action added later follows its own paused argument.
void ActionManager::pauseTarget(ActionTarget* target) {
    for (Entry& entry : entries_)
        if (entry.target == target) entry.paused = true;
}

void ActionManager::resumeTarget(ActionTarget* target) {
    for (Entry& entry : entries_)
        if (entry.target == target) entry.paused = false;
}

void ActionManager::update(float dt) {
    if (updating_) return; // no nested frames
    updating_ = true;
    // Actions added during this step start stepping next frame.
    const std::size_t count = entries_.size();
    // Walks by index because a step may add entries and reallocate the list. Entries do not shift
    // meanwhile, since compaction waits for the update to end.
    for (std::size_t i = 0; i < count; ++i) {
        if (entries_[i].removed || entries_[i].paused) continue;
        // Keep the action alive across the step: a callback may remove it or its target.
        RefPtr<Action> action = entries_[i].action;
        action->step(dt);
        // The step may have removed this entry already, and its action has then been stopped.
        if (!entries_[i].removed && action->isDone()) markRemoved(entries_[i]);
    }
    updating_ = false;
    compactIfIdle();
}

void ActionManager::compactIfIdle() {
    if (updating_) return;
    if (std::none_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.removed; })) return;
    // Releasing an action can destroy what it captured (nodes whose destructors call back in here), so
    // the list is made consistent before the last references go.
    std::vector<RefPtr<Action>> dying;
    // Moving the references out leaves null actions behind, so the erase must follow at once. The
    // actions are released when dying goes out of scope, after the list is whole again.
    for (Entry& entry : entries_)
        if (entry.removed) dying.push_back(std::move(entry.action));
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

} // namespace engine
