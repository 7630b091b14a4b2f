/*
 * Callers and one thread meet at a single job slot guarded by a mutex. One condition variable
 * serves both ways: callers signal new work or changed flags, and the loop signals each finished
 * job to those waiting for idle.
 */
#include "engine/runtime/LatestJobWorker.h"

#include <utility>

namespace engine {

LatestJobWorker::~LatestJobWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        draining_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool LatestJobWorker::submit(Job job) {
    bool replaced = false;
    {
        std::lock_guard lock(mutex_);
        replaced = static_cast<bool>(waiting_);
        waiting_ = std::move(job);
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
    return replaced;
}

void LatestJobWorker::waitIdle() {
    std::unique_lock lock(mutex_);
    if (!waiting_ && !running_) return;
    // Lets a held job start; otherwise this wait would last until the hold ends.
    draining_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !waiting_ && !running_; });
    draining_ = false;
}

bool LatestJobWorker::busy() const {
    std::lock_guard lock(mutex_);
    return waiting_ || running_;
}

void LatestJobWorker::hold(bool held) {
    {
        std::lock_guard lock(mutex_);
        held_ = held;
    }
    changed_.notify_all();
}

void LatestJobWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || (waiting_ && (!held_ || draining_)); });
        // Stopping returns only once the slot is empty, so a last job still runs.
        if (!waiting_) {
            if (stopping_) return;
            continue;
        }
        Job job = std::move(waiting_);
        // A moved-from std::function is unspecified, so the slot is emptied explicitly.
        waiting_ = nullptr;
        running_ = true;
        // Unlocked while the job runs, so submit() need not wait for it.
        lock.unlock();
        job();
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}

} // namespace engine
