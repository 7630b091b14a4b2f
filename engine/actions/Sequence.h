#pragma once
#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"

#include <initializer_list>
#include <vector>

namespace engine {

// Runs actions one after the other; its duration is the sum of theirs. Time left over when one part
// ends is carried into the next, so a sequence ends exactly at its summed duration.
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(ActionTarget* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    void update(float t) override;
    Action* clone() const override;

private:
    // With reduced motion, part `index` is followed by an absolute motion of the same kind: it does not
    // jump, the later one does.
    bool passesOver(std::size_t index) const;
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::size_t current_ = 0;
    float currentElapsed_ = 0;
    bool started_ = false;
};

} // namespace engine
