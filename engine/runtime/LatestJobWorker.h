#pragma once
// One worker thread that runs jobs in the order handed over, keeping at most one waiting: a job handed
// over while another still waits to start takes its place (the later one makes the earlier one
// pointless, as with two saves of the same file). The thread starts with the first job. Destruction
// runs the job still waiting, then joins: nothing handed over is dropped.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

class LatestJobWorker {
public:
    using Job = std::function<void()>;

    LatestJobWorker() = default;
    ~LatestJobWorker();
    LatestJobWorker(const LatestJobWorker&) = delete;
    LatestJobWorker& operator=(const LatestJobWorker&) = delete;

    // Hands `job` over and returns at once; true when it replaced a job that had not started.
    bool submit(Job job);
    // Blocks until no job waits or runs (also while held: the held jobs run first).
    void waitIdle();
    // A job waits or runs.
    bool busy() const;
    // For tests: while held, a job handed over waits to start, as it would behind a slow disk.
    void hold(bool held);

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Job waiting_;
    bool running_ = false;
    bool held_ = false;
    bool draining_ = false; // waitIdle or destruction: held jobs run anyway
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace engine
