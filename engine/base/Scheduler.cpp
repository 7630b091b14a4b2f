#include "engine/base/Scheduler.h"

#include <algorithm>
#include <iterator>

namespace engine {

namespace {
// Tolerance for float sums of frame steps (60 x 1/60 s is a hair under 1 s).
constexpr float TIME_EPSILON = 1e-4f;
} // namespace

Scheduler::Timer* Scheduler::find(const std::string& key, void* target) {
    for (std::vector<Timer>* list : {&timers_, &added_})
        for (Timer& timer : *list)
            if (!timer.removed && timer.target == target && timer.key == key) return &timer;
    return nullptr;
}

const Scheduler::Timer* Scheduler::find(const std::string& key, void* target) const {
    return const_cast<Scheduler*>(this)->find(key, target);
}

template <class F> void Scheduler::forEachTimerOf(void* target, F&& f) {
    for (std::vector<Timer>* list : {&timers_, &added_})
        for (Timer& timer : *list)
            if (timer.target == target) f(timer);
}

void Scheduler::schedule(const Callback& callback, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    if (!callback) return;
    interval = std::max(0.0f, interval);
    if (Timer* existing = find(key, target)) {
        // Time already waited counts toward the new interval, but never as a backlog of calls.
        existing->interval = interval;
        existing->elapsed = std::min(existing->elapsed, interval);
        return;
    }
    Timer timer{callback, target, key,    interval, repeat, std::max(0.0f, delay),
                0.0f,     0u,     paused, false,    false};
    // Without a delay the first call comes after one interval (a 0 s one-shot: on the next update).
    timer.delayDone = timer.delay <= 0;
    (updating_ ? added_ : timers_).push_back(std::move(timer));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Timer* timer = find(key, target)) timer->removed = true;
    compactIfIdle();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    forEachTimerOf(target, [](Timer& timer) { timer.removed = true; });
    compactIfIdle();
}

void Scheduler::unscheduleAll() {
    for (std::vector<Timer>* list : {&timers_, &added_})
        for (Timer& timer : *list)
            timer.removed = true;
    compactIfIdle();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    return find(key, target) != nullptr;
}

void Scheduler::pauseTarget(void* target) {
    forEachTimerOf(target, [](Timer& timer) { timer.paused = true; });
}

void Scheduler::resumeTarget(void* target) {
    forEachTimerOf(target, [](Timer& timer) { timer.paused = false; });
}

void Scheduler::performFunctionInMainThread(std::function<void()> function) {
    if (!function) return;
    std::lock_guard<std::mutex> lock(queueMutex_);
    mainThreadQueue_.push_back(std::move(function));
}

void Scheduler::runQueuedFunctions() {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (mainThreadQueue_.empty()) return;
        runningQueue_.swap(mainThreadQueue_);
    }
    // Work queued by these functions runs at the next update.
    for (auto& function : runningQueue_) {
        function();
        ++lastUpdateWork_;
    }
    runningQueue_.clear();
}

void Scheduler::advance(Timer& timer, float dt) {
    timer.elapsed += dt;
    auto fire = [&](float sinceLast) {
        ++timer.timesFired;
        if (timer.repeat != REPEAT_FOREVER && timer.timesFired > timer.repeat) timer.removed = true;
        ++lastUpdateWork_;
        // The callback may unschedule or re-schedule this timer; both only touch flags and the interval.
        timer.callback(sinceLast);
    };
    if (!timer.delayDone) {
        if (timer.elapsed < timer.delay - TIME_EPSILON) return;
        timer.delayDone = true;
        const float sinceLast = timer.elapsed;
        timer.elapsed = std::max(0.0f, timer.elapsed - timer.delay);
        fire(sinceLast);
        return;
    }
    if (timer.interval <= 0) {
        const float sinceLast = timer.elapsed;
        timer.elapsed = 0;
        fire(sinceLast);
        return;
    }
    // A long frame fires an interval timer once per interval it covered.
    while (!timer.removed && !timer.paused && timer.interval > 0 &&
           timer.elapsed >= timer.interval - TIME_EPSILON) {
        const float interval = timer.interval;
        timer.elapsed -= interval;
        fire(interval);
    }
}

void Scheduler::update(float dt) {
    lastUpdateWork_ = 0;
    runQueuedFunctions();

    updating_ = true;
    // Indices, not iterators: callbacks may add timers (they go to added_ and start next update).
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        if (timers_[i].removed || timers_[i].paused) continue;
        advance(timers_[i], dt);
    }
    updating_ = false;
    if (!added_.empty()) {
        timers_.insert(timers_.end(), std::make_move_iterator(added_.begin()),
                       std::make_move_iterator(added_.end()));
        added_.clear();
    }
    compactIfIdle();

    if (postUpdate_) postUpdate_(dt);
}

float Scheduler::secondsUntilNextTimer(float limit) const {
    if (!added_.empty()) return 0; // asked from a callback: the new timer starts with this update
    float soonest = limit;
    for (const Timer& timer : timers_) {
        if (timer.removed || timer.paused) continue;
        const float due = !timer.delayDone      ? timer.delay - timer.elapsed
                          : timer.interval <= 0 ? 0.0f
                                                : timer.interval - timer.elapsed;
        soonest = std::min(soonest, std::max(0.0f, due));
    }
    return soonest;
}

void Scheduler::compactIfIdle() {
    if (updating_) return;
    if (std::none_of(timers_.begin(), timers_.end(), [](const Timer& t) { return t.removed; })) return;
    // Callbacks can own the last reference to nodes whose destructors unschedule: keep them alive
    // until the list is consistent again.
    std::vector<Callback> dying;
    for (Timer& timer : timers_)
        if (timer.removed) dying.push_back(std::move(timer.callback));
    std::erase_if(timers_, [](const Timer& t) { return t.removed; });
}

} // namespace engine
