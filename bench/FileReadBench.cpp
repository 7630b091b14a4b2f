// Reading whole files through the file lookup, as every picture, sheet and level load does: the
// largest art sheet of the HD set and a level file, as bytes and as text.
#include "engine/base/FileUtils.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

engine::FileUtils& lookup() {
    static engine::FileUtils files = [] {
        engine::FileUtils made;
        made.setSearchPaths({GT_ASSET_DIR});
        made.setSearchResolutionsOrder({"w1600"});
        return made;
    }();
    return files;
}

const char* const FILES[] = {"game.png", "data/animals/level1.json"};

void BM_ReadData(benchmark::State& state) {
    const std::string name = FILES[state.range(0)];
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto data = lookup().getDataFromFile(name);
        bytes = data.size();
        benchmark::DoNotOptimize(data.data());
    }
    state.SetLabel(name);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadData)->Arg(0)->Arg(1);

void BM_ReadString(benchmark::State& state) {
    const std::string name = FILES[state.range(0)];
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = lookup().getStringFromFile(name);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetLabel(name);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadString)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
