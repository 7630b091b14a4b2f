#pragma once
// Per-frame wall times and draw calls collected inside a benchmark loop, reported as counters:
// median, p99 and maximum frame time in microseconds (wall clock, and the thread's CPU time, which a
// busy machine's preemption does not inflate), and mean and maximum draw calls per frame.
// Under callgrind (scripts/bench.sh --callgrind) only the timed frames are instrumented.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <ctime>
#include <vector>

namespace bench {

class FrameStats {
public:
    // Times one frame's work (input dispatch and the tick) and counts it as one frame.
    template <class Work> void frame(benchmark::State& state, Work&& work) {
        toggleInstrumentation();
        const double cpuStart = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        const double cpuEnd = threadCpuSeconds();
        toggleInstrumentation();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        times_.push_back(seconds);
        cpuTimes_.push_back(cpuEnd - cpuStart);
    }
    void drawCalls(int calls) { drawCalls_.push_back(calls); }

    // Writes the counters into the state (call once after the loop).
    void report(benchmark::State& state) const;

    // The share of frames slower than `seconds`.
    double fractionOver(double seconds) const;

private:
    static void toggleInstrumentation();
    static double threadCpuSeconds() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }
    std::vector<double> times_;    // wall seconds per frame
    std::vector<double> cpuTimes_; // this thread's CPU seconds per frame (no time lost to other processes)
    std::vector<int> drawCalls_;
};

// How many frames a frame benchmark runs: GT_BENCH_FRAMES from the environment (the callgrind mode
// fixes it), else `fallback`.
benchmark::IterationCount framesToRun(benchmark::IterationCount fallback);

} // namespace bench
