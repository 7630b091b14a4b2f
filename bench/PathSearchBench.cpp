// The word path search on boards built against it: one letter nearly everywhere and words that fail only
// at their end, fill the board, or cannot cross a wall of other letters, up to 25 letters. One
// benchmark per board and word (time per search, the steps it took), and the worst search of the whole
// table beside its goal of 1 ms.
#include "game/content/GameUtils.h"
#include "game/content/WordPathSearch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double GOAL_US = 1000;

struct Hostile {
    std::string name;
    std::vector<std::string> rows; // from the bottom row up, five letters each
    std::string word;
};

std::string repeat(int n, char c) {
    return std::string(static_cast<std::size_t>(n), c);
}

std::vector<Hostile> hostileTable() {
    const std::vector<std::string> allA = {"AAAAA", "AAAAA", "AAAAA", "AAAAA", "AAAAA"};
    std::vector<Hostile> table = {
        {"missing_letter_12", allA, repeat(11, 'A') + "B"},
        {"one_too_many_25", {"AAAAA", "AAAAA", "AAAAA", "AAAAA", "AAAAB"}, repeat(25, 'A')},
        {"last_two_apart_16", {"AAAAZ", "AAAAA", "AAAAA", "AAAAA", "BAAAA"}, repeat(14, 'A') + "ZB"},
        {"doubled_last_apart_14", {"BAAAA", "AAAAA", "AAAAA", "AAAAA", "AAAAB"}, repeat(12, 'A') + "BB"},
        {"fills_the_board_25", allA, repeat(25, 'A')},
        {"middle_letter_25",
         {"AAAAA", "AAAAA", "AABAA", "AAAAA", "AAAAA"},
         repeat(12, 'A') + "B" + repeat(12, 'A')},
        {"corner_then_back_25", {"BAAAA", "AAAAA", "AAAAA", "AAAAA", "AAAAA"}, repeat(23, 'A') + "BA"},
        {"wall_11", {"AAXAA", "AAXAA", "AAXAA", "AAXAA", "AAXAA"}, repeat(11, 'A')},
        {"wall_with_gap_22", {"AAXAA", "AAXAA", "AAAAA", "AAXAA", "AAXAA"}, repeat(21, 'A') + "X"},
        {"stripes_20", {"ABABA", "BABAB", "ABABA", "BABAB", "ABABA"}, "AABBAABBAABBAABBAABB"},
        {"stripes_25", {"ABABA", "BABAB", "ABABA", "BABAB", "ABABA"}, repeat(13, 'A') + repeat(12, 'B')},
    };
    // Random boards and words over two letters, 10 to 25 letters long: where cuts find least to cut.
    std::mt19937 generator(11);
    for (int n = 0; n < 40; ++n) {
        Hostile h{"random_ab_" + std::to_string(n), {}, {}};
        for (int row = 0; row < 5; ++row) {
            std::string text;
            for (int column = 0; column < 5; ++column)
                text += generator() % 4 == 0 ? 'B' : 'A';
            h.rows.push_back(text);
        }
        const int length = 10 + n % 16;
        for (int i = 0; i < length; ++i)
            h.word += generator() % 4 == 0 ? 'B' : 'A';
        table.push_back(h);
    }
    return table;
}

std::vector<std::string> cellsOf(const std::vector<std::string>& rows) {
    std::vector<std::string> cells;
    for (const std::string& row : rows)
        for (char c : row)
            cells.push_back(std::string(1, c));
    return cells;
}

double searchSeconds(const std::vector<std::string>& cells, const std::string& word, long* steps) {
    const auto start = std::chrono::steady_clock::now();
    game::WordPathSearch search(cells);
    benchmark::DoNotOptimize(search.find(word));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (steps) *steps = search.steps();
    return seconds;
}

void BM_PathSearchHostile(benchmark::State& state, const Hostile& h) {
    const std::vector<std::string> cells = cellsOf(h.rows);
    long steps = 0;
    double worst = 0;
    for (auto _ : state) {
        const double seconds = searchSeconds(cells, h.word, &steps);
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
    }
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["max_us"] = worst * 1e6;
}

// Every board and word of the table searched in turn, once an iteration. The figure beside the goal is
// the slowest case's median search (a median, so a preempted run on a busy machine does not count).
void BM_PathSearchWorstOfTable(benchmark::State& state) {
    const std::vector<Hostile> table = hostileTable();
    std::vector<std::vector<std::string>> cells;
    for (const Hostile& h : table)
        cells.push_back(cellsOf(h.rows));
    std::vector<std::vector<double>> times(table.size());
    std::vector<long> steps(table.size(), 0);
    for (auto _ : state) {
        double total = 0;
        for (std::size_t i = 0; i < table.size(); ++i) {
            const double seconds = searchSeconds(cells[i], table[i].word, &steps[i]);
            times[i].push_back(seconds);
            total += seconds;
        }
        state.SetIterationTime(total);
    }
    double worst = 0, worstMax = 0;
    std::size_t worstCase = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::vector<double>& t = times[i];
        if (t.empty()) continue;
        std::sort(t.begin(), t.end());
        const double median = t[t.size() / 2];
        worstMax = std::max(worstMax, t.back());
        if (median > worst) {
            worst = median;
            worstCase = i;
        }
    }
    state.counters["worst_us"] = worst * 1e6;
    state.counters["worst_steps"] = static_cast<double>(steps[worstCase]);
    state.counters["slowest_run_us"] = worstMax * 1e6;
    state.counters["goal_us"] = GOAL_US;
    state.counters["within_goal"] = worst * 1e6 <= GOAL_US ? 1 : 0;
    state.SetLabel("slowest: " + table[worstCase].name);
}
BENCHMARK(BM_PathSearchWorstOfTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

const int registered = [] {
    static const std::vector<Hostile> table = hostileTable();
    for (const Hostile& h : table)
        benchmark::RegisterBenchmark(("BM_PathSearchHostile/" + h.name).c_str(), BM_PathSearchHostile, h)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(50);
    return 0;
}();

} // namespace

BENCHMARK_MAIN();
