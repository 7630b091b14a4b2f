// The content tools as a content author runs them: `levelmaker batch` for one category (25 level files
// into a scratch folder), the batch of every category one after another (the CPU of all its processes
// beside its goal of 1 s) and `levelmaker check` over all the content of the asset tree. Each iteration
// spawns the real program and times it to its exit.
#include "bench/support/BenchApp.h"
#include "bench/support/Spawn.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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

// The category namespaces of data/list.json, in its order.
std::vector<std::string> categoryNamespaces() {
    std::ifstream in(bench::BenchApp::assetDir() + "/data/list.json");
    std::stringstream text;
    text << in.rdbuf();
    const std::string list = text.str();
    const std::regex entry(R"re("type"\s*:\s*"category"\s*,\s*"namespace"\s*:\s*"([^"]+)")re");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), entry); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1].str());
    return names;
}

// What tools/levelmaker/regenerate-levels.sh runs, one category after another: `levelmaker batch NAME
// --seed 1` for every category. Its time is the CPU of all the processes (user + system).
void BM_LevelmakerBatchAllCategoriesSerial(benchmark::State& state) {
#ifdef GT_LEVELMAKER
    const std::vector<std::string> names = categoryNamespaces();
    if (names.empty()) {
        state.SkipWithError("no categories in data/list.json");
        return;
    }
    const std::string out = bench::makeTempDir("levelmaker-all");
    std::vector<double> cpu;
    for (auto _ : state) {
        double seconds = 0;
        for (const std::string& name : names) {
            const bench::SpawnResult run =
                bench::spawnAndWait({GT_LEVELMAKER, "batch", name, "--seed", "1", "--assets",
                                     bench::BenchApp::assetDir(), "--out", out});
            if (!run.started || run.exitStatus != 0) {
                state.SkipWithError(("levelmaker batch " + name + " failed").c_str());
                bench::removeTree(out);
                return;
            }
            seconds += run.cpuSeconds;
        }
        state.SetIterationTime(seconds);
        cpu.push_back(seconds);
    }
    bench::removeTree(out);
    std::sort(cpu.begin(), cpu.end());
    state.counters["categories"] = static_cast<double>(names.size());
    state.counters["cpu_min_ms"] = cpu.front() * 1e3;
    state.counters["cpu_median_ms"] = cpu[cpu.size() / 2] * 1e3;
    state.counters["cpu_max_ms"] = cpu.back() * 1e3;
    state.counters["goal_ms"] = 1000;
    state.counters["within_goal"] = cpu[cpu.size() / 2] <= 1.0 ? 1 : 0;
#else
    state.SkipWithError("levelmaker is not built");
#endif
}
BENCHMARK(BM_LevelmakerBatchAllCategoriesSerial)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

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
