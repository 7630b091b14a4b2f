// The content tools as a content author runs them: `levelmaker batch` for one category (25 level files
// into a scratch folder) and `levelmaker check` over all the content of the asset tree. Each iteration
// spawns the real program and times it to its exit.
#include "bench/support/BenchApp.h"
#include "bench/support/Spawn.h"

#include <benchmark/benchmark.h>

namespace {

void runTool(benchmark::State& state, const std::vector<std::string>& argv) {
    double worst = 0;
    for (auto _ : state) {
        const bench::SpawnResult run = bench::spawnAndWait(argv);
        if (!run.started || run.exitStatus != 0) {
            state.SkipWithError("levelmaker failed");
            break;
        }
        state.SetIterationTime(run.totalSeconds);
        worst = std::max(worst, run.totalSeconds);
    }
    state.counters["max_ms"] = worst * 1e3;
}

void BM_LevelmakerBatchOneCategory(benchmark::State& state) {
#ifdef GT_LEVELMAKER
    const std::string out = bench::makeTempDir("levelmaker-bench");
    runTool(state, {GT_LEVELMAKER, "batch", "animals", "--seed", "7", "--assets", bench::BenchApp::assetDir(),
                    "--out", out});
    bench::removeTree(out);
#else
    state.SkipWithError("levelmaker is not built");
#endif
}
BENCHMARK(BM_LevelmakerBatchOneCategory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LevelmakerCheckAllContent(benchmark::State& state) {
#ifdef GT_LEVELMAKER
    runTool(state, {GT_LEVELMAKER, "check", bench::BenchApp::assetDir()});
#else
    state.SkipWithError("levelmaker is not built");
#endif
}
BENCHMARK(BM_LevelmakerCheckAllContent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
