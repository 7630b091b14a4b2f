#pragma once
// Timers keyed per target. A timer fires every `interval` seconds (0 = every frame), `repeat` more
// times after the first (REPEAT_FOREVER = until unscheduled), after an initial `delay`. Scheduling a
// key that is already scheduled for the target only changes its interval. Work handed over from
// worker threads is queued and run on the main thread at the start of the next update.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned REPEAT_FOREVER = 0xffffffffu;

    void schedule(const Callback& callback, void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(const Callback& callback, void* target, float interval, bool paused,
                  const std::string& key) {
        schedule(callback, target, interval, REPEAT_FOREVER, 0.0f, paused, key);
    }
    // Fires once, `delay` seconds from now; a delay of 0 fires on the next update.
    void scheduleOnce(const Callback& callback, void* target, float delay, const std::string& key) {
        schedule(callback, target, 0.0f, 0, delay, false, key);
    }
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, void* target) const;
    void pauseTarget(void* target);
    void resumeTarget(void* target);

    // Thread-safe: runs `function` on the main thread during the next update.
    void performFunctionInMainThread(std::function<void()> function);

    // Advances every timer by dt seconds (the engine calls this once per tick, before actions).
    void update(float dt);
    // Runs only the queued main-thread work (the engine does this while the frame loop is stopped).
    void runQueuedFunctions();
    // Number of timer callbacks and queued functions run by the last update (something may have changed).
    unsigned lastUpdateWork() const { return lastUpdateWork_; }
    // Seconds of game time until the next timer is due: 0 when one runs every frame, `limit` when none is
    // due sooner; paused timers do not count. Front ends sleep this long when nothing moves.
    float secondsUntilNextTimer(float limit) const;

    // Per-frame hooks run after the timers (the action manager); not keyed.
    void setPostUpdateHook(std::function<void(float)> hook) { postUpdate_ = std::move(hook); }

private:
    struct Timer {
        Callback callback;
        void* target;
        std::string key;
        float interval;
        unsigned repeat;
        float delay;
        float elapsed;
        unsigned timesFired;
        bool paused;
        bool removed;
        bool delayDone;
    };
    Timer* find(const std::string& key, void* target);
    const Timer* find(const std::string& key, void* target) const;
    // Runs f on every timer of the target, running or added during this update.
    template <class F> void forEachTimerOf(void* target, F&& f);
    // Fires the timer as often as its elapsed time allows; marks it removed when its repeats are used up.
    void advance(Timer& timer, float dt);
    // Drops removed timers unless an update is walking the list.
    void compactIfIdle();

    std::vector<Timer> timers_;
    std::vector<Timer> added_;
    bool updating_ = false;
    std::mutex queueMutex_;
    std::vector<std::function<void()>> mainThreadQueue_;
    std::vector<std::function<void()>> runningQueue_; // reused so draining allocates nothing
    unsigned lastUpdateWork_ = 0;
    std::function<void(float)> postUpdate_;
};

} // namespace engine
