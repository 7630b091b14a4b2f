/*
 * Turns the samples gathered by frame() and drawCalls() into benchmark counters, and reads the
 * frame count from the environment. Samples stay in seconds and in frame order; report() scales
 * them to microseconds.
 */
#include "bench/support/FrameStats.h"

#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace bench {

namespace {
// Takes a copy because sorting must not reorder the caller's samples. Picks the nearest rank
// without interpolating: with 10 samples, p 0.99 gives 9.41, so index 9, the largest.
double percentile(std::vector<double> sorted, double p) {
    if (sorted.empty()) return 0;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t index =
        std::min(sorted.size() - 1, static_cast<std::size_t>(p * (sorted.size() - 1) + 0.5));
    return sorted[index];
}
} // namespace

// Flips collection instead of setting it, so calls must come in pairs, as in frame().
void FrameStats::toggleInstrumentation() {
    CALLGRIND_TOGGLE_COLLECT;
}

void FrameStats::report(benchmark::State& state) const {
    constexpr double US = 1e6;
    state.counters["frames"] = static_cast<double>(times_.size());
    state.counters["median_us"] = percentile(times_, 0.5) * US;
    state.counters["p99_us"] = percentile(times_, 0.99) * US;
    state.counters["max_us"] = times_.empty() ? 0 : *std::max_element(times_.begin(), times_.end()) * US;
    state.counters["cpu_p99_us"] = percentile(cpuTimes_, 0.99) * US;
    state.counters["cpu_max_us"] =
        cpuTimes_.empty() ? 0 : *std::max_element(cpuTimes_.begin(), cpuTimes_.end()) * US;
    // Without recorded draw calls the two counters are left out, not reported as 0.
    if (!drawCalls_.empty()) {
        const double sum = std::accumulate(drawCalls_.begin(), drawCalls_.end(), 0.0);
        state.counters["draws_mean"] = sum / static_cast<double>(drawCalls_.size());
        state.counters["draws_max"] = *std::max_element(drawCalls_.begin(), drawCalls_.end());
    }
}

double FrameStats::fractionOver(double seconds) const {
    if (times_.empty()) return 0;
    const auto over = std::count_if(times_.begin(), times_.end(), [&](double t) { return t > seconds; });
    return static_cast<double>(over) / static_cast<double>(times_.size());
}

benchmark::IterationCount framesToRun(benchmark::IterationCount fallback) {
    if (const char* text = std::getenv("GT_BENCH_FRAMES")) {
        // atoll gives 0 for text that is not a number, so such a value falls back like a negative
        // one.
        const long long frames = std::atoll(text);
        if (frames > 0) return frames;
    }
    return fallback;
}

} // namespace bench
