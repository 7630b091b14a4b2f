#pragma once
// Runs every action of every node; stepped once per frame by the engine.
#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"

#include <cstddef>
#include <vector>

namespace engine {

class ActionTarget;

class ActionManager {
public:
    ~ActionManager();
    // Retains the action and starts it on the target now.
    void addAction(Action* action, ActionTarget* target, bool paused = false);
    void removeAction(Action* action);
    void removeActionByTag(int tag, ActionTarget* target);
    void removeAllActionsFromTarget(ActionTarget* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const ActionTarget* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const ActionTarget* target) const;
    std::size_t getNumberOfRunningActions() const;
    void pauseTarget(ActionTarget* target);
    void resumeTarget(ActionTarget* target);

    // Steps every running action by dt seconds; finished ones are stopped and dropped. Actions added or
    // removed from inside a step (a CallFunc) take effect safely.
    void update(float dt);

private:
    struct Entry {
        RefPtr<Action> action;
        ActionTarget* target;
        bool paused;
        bool removed;
    };
    void markRemoved(Entry& entry);
    // Drops removed entries unless an update is walking the list.
    void compactIfIdle();

    std::vector<Entry> entries_;
    bool updating_ = false;
};

} // namespace engine
