#pragma once
// Actions change a node over time. Timing is linear. An action runs on one target at a time; the
// ActionManager steps running actions once per frame from the engine's scheduler.
#include "engine/base/Ref.h"

namespace engine {

class ActionTarget;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // Called when the action starts running on `target`; actions that are relative read the target's
    // state here (a MoveBy starts from where the node is at this moment).
    virtual void startWithTarget(ActionTarget* target);
    // Called when the action finishes or is removed.
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // A fresh copy that can run on another target.
    virtual Action* clone() const = 0;

    ActionTarget* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    // The engine running the target plays with reduced motion (see ActionInterval::isMotion and
    // RepeatForever); false without a target.
    bool reducedMotion() const;
    ActionTarget* target_ =
        nullptr; // not retained: the manager drops actions of a target when it is cleaned up
    int tag_ = INVALID_TAG;
};

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }

protected:
    float duration_ = 0;
};

// A timed action: update(t) receives the linear progress 0..1.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(ActionTarget* target) override;
    void step(float dt) override;
    bool isDone() const override;
    // t in [0, 1]; called with exactly 1 on the last step.
    virtual void update(float t) = 0;
    // Moves, turns or resizes its target. With reduced motion on (Engine::setReducedMotion) such an
    // action puts its target in its end state on its first step and then only waits out its duration,
    // so whatever follows it in a sequence runs at the same moment as with motion.
    virtual bool isMotion() const { return false; }
    // Sets an absolute end state (MoveTo, ScaleTo): a later action of the same kind overrides it, so with
    // reduced motion a run of them in a sequence shows only the last one's end (an overshoot or a pulse
    // is left out).
    virtual bool isAbsoluteMotion() const { return false; }
    // With reduced motion, this run does not jump (a later part of the same kind will); set by Sequence.
    void passOverWithReducedMotion() { passOver_ = true; }
    float getElapsed() const { return elapsed_; }

protected:
    bool initWithDuration(float seconds);
    float elapsed_ = 0;
    bool firstTick_ = true;
    bool passOver_ = false;
};

// An action that takes no time: it acts on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(ActionTarget* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    virtual void execute() = 0;

protected:
    bool done_ = false;
};

} // namespace engine
