#include "engine/actions/Sequence.h"

#include <algorithm>
#include <typeinfo>

namespace engine {

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    float total = 0;
    for (FiniteTimeAction* action : actions) {
        if (!action) return false; // a failed factory upstream: refuse rather than run half a sequence
        actions_.emplace_back(action);
        total += action->getDuration();
    }
    return initWithDuration(total);
}

void Sequence::startWithTarget(ActionTarget* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentElapsed_ = 0;
    started_ = false;
}

void Sequence::stop() {
    if (started_ && current_ < actions_.size()) actions_[current_]->stop();
    started_ = false;
    ActionInterval::stop();
}

void Sequence::step(float dt) {
    firstTick_ = false;
    float remaining = dt > 0 ? dt : 0;
    elapsed_ += remaining;
    ActionTarget* const target = target_;
    while (current_ < actions_.size()) {
        // Hold the part: a callback inside it may stop this sequence and drop its parts.
        RefPtr<FiniteTimeAction> part = actions_[current_];
        if (!started_) {
            part->startWithTarget(target);
            started_ = true;
            currentElapsed_ = 0;
            if (passesOver(current_)) static_cast<ActionInterval*>(part.get())->passOverWithReducedMotion();
        }
        // Give the part no more than it needs; what is left over goes to the next part.
        const float give = std::min(remaining, std::max(0.0f, part->getDuration() - currentElapsed_));
        part->step(give);
        if (target_ != target) return; // stopped from inside the part
        currentElapsed_ += give;
        remaining -= give;
        if (!part->isDone()) return;
        part->stop();
        started_ = false;
        ++current_;
    }
}

bool Sequence::passesOver(std::size_t index) const {
    if (index + 1 >= actions_.size() || !reducedMotion()) return false;
    auto* part = dynamic_cast<ActionInterval*>(actions_[index].get());
    auto* next = dynamic_cast<ActionInterval*>(actions_[index + 1].get());
    return part && next && part->isAbsoluteMotion() && next->isAbsoluteMotion() &&
           typeid(*part) == typeid(*next);
}

bool Sequence::isDone() const {
    return !firstTick_ && current_ >= actions_.size();
}

void Sequence::update(float t) {
    // Jumping to a progress: run forward to that time.
    const float goal = t * duration_;
    if (goal > elapsed_) step(goal - elapsed_);
}

Action* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(actions_.size());
    for (const auto& action : actions_)
        copies.push_back(static_cast<FiniteTimeAction*>(action->clone()));
    return Sequence::create(copies);
}

} // namespace engine
