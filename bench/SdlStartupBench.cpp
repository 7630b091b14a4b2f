// Start-up: from spawning the desktop program (glyphtrail --headless) to its first frame of the splash,
// which comes after every sheet, texture and font the splash preloads. The script dumps the scene after
// the first frame, so the first line on its output marks that moment; the process then quits.
// BM_StartupToFirstPresentInWindow times the real program in its HD window (needs a display: scripts/
// bench.sh runs this program under Xvfb) from the spawn to its first frame presented to the window, as
// the program reports it on its output (--print-first-present).
// The headless program plays no sound, so BM_SoundPreload adds what decoding the splash's sounds costs
// in the windowed program (SDL_mixer on the dummy audio driver).
#include "bench/support/BenchApp.h"
#include "bench/support/Spawn.h"

#include "engine/backends/sdl/SdlAudio.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

// The splash scene's sounds, in its order.
constexpr const char* SOUNDS[] = {
    "sounds/Click.mp3",           "sounds/PageTransition.mp3",  "sounds/Popup_Appear.mp3",
    "sounds/Popup_Disappear.mp3", "sounds/SideBar_Close.mp3",   "sounds/SideBar_Open.mp3",
    "sounds/StartPuzzle.mp3",     "sounds/PuzzleComplete.mp3",  "sounds/NewGuess.mp3",
    "sounds/GuessTick.mp3",       "sounds/Guess_Wrong.mp3",     "sounds/Guess_Correct_1.mp3",
    "sounds/Guess_Correct_2.mp3", "sounds/Guess_Correct_3.mp3", "sounds/Guess_Correct_4.mp3",
    "sounds/Guess_Correct_5.mp3", "sounds/Guess_Correct_6.mp3", "sounds/Guess_Correct_7.mp3",
    "sounds/Guess_Correct_8.mp3", "sounds/Guess_Correct_9.mp3"};

void BM_StartupToFirstFrame(benchmark::State& state) {
#ifndef GT_GLYPHTRAIL
    state.SkipWithError("glyphtrail is not built");
    return;
#else
    const std::string window = std::to_string(state.range(0)) + "x" + std::to_string(state.range(1));
    const std::string dir = bench::makeTempDir("glyphtrail-startup");
    const std::string script = dir + "first-frame.txt";
    std::ofstream(script) << "wait 0.001\ndump\nquit\n";
    // One untimed start makes the data directory a returning player's (settings written once).
    const std::vector<std::string> argv = {GT_GLYPHTRAIL, "--headless", "--window", window,
                                           "--data-dir",  dir + "data", "--script", script};
    bench::spawnAndWait(argv);
    double firstFrameTotal = 0, exitTotal = 0, worst = 0;
    long peak = 0;
    for (auto _ : state) {
        const bench::SpawnResult run = bench::spawnAndWait(argv);
        if (!run.started || run.exitStatus != 0 || run.firstLineSeconds < 0 ||
            run.output.find("\"SplashScene\"") == std::string::npos) {
            state.SkipWithError("glyphtrail did not show the splash");
            break;
        }
        state.SetIterationTime(run.firstLineSeconds);
        firstFrameTotal += run.firstLineSeconds;
        exitTotal += run.totalSeconds;
        worst = std::max(worst, run.firstLineSeconds);
        peak = std::max(peak, run.peakResidentKiB);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["first_frame_ms"] = runs > 0 ? firstFrameTotal / runs * 1e3 : 0;
    state.counters["first_frame_max_ms"] = worst * 1e3;
    state.counters["to_exit_ms"] = runs > 0 ? exitTotal / runs * 1e3 : 0;
    state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
    bench::removeTree(dir);
#endif
}
BENCHMARK(BM_StartupToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Iterations(20);

void BM_StartupToFirstPresentInWindow(benchmark::State& state) {
#ifndef GT_GLYPHTRAIL
    state.SkipWithError("glyphtrail is not built");
    return;
#else
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (scripts/bench.sh runs this under xvfb-run)");
        return;
    }
    const std::string window = std::to_string(state.range(0)) + "x" + std::to_string(state.range(1));
    const std::string dir = bench::makeTempDir("glyphtrail-present");
    const std::string script = dir + "quit.txt";
    std::ofstream(script) << "wait 0.2\nquit\n";
    const std::vector<std::string> argv = {GT_GLYPHTRAIL, "--window",   window,
                                           "--data-dir",  dir + "data", "--print-first-present",
                                           "--script",    script};
    bench::spawnAndWait(argv); // a returning player's data directory, and warm file caches
    std::vector<double> times;
    for (auto _ : state) {
        const bench::SpawnResult run = bench::spawnAndWait(argv);
        if (!run.started || run.exitStatus != 0 || run.firstLineSeconds < 0 ||
            run.output.rfind("first present", 0) != 0) {
            state.SkipWithError("glyphtrail did not present a frame");
            break;
        }
        state.SetIterationTime(run.firstLineSeconds);
        times.push_back(run.firstLineSeconds * 1e3);
    }
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        state.counters["first_present_min_ms"] = times.front();
        state.counters["first_present_median_ms"] = times[times.size() / 2];
        state.counters["first_present_max_ms"] = times.back();
    }
    bench::removeTree(dir);
#endif
}
BENCHMARK(BM_StartupToFirstPresentInWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Args({1080, 1920})
    ->Iterations(5);

void BM_SoundPreload(benchmark::State& state) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string root = bench::BenchApp::assetDir() + "/";
    for (auto _ : state) {
        engine::SdlAudio audio;
        for (const char* sound : SOUNDS)
            if (!audio.preload(root + sound)) state.SkipWithError("a sound did not decode");
        audio.shutdown();
    }
    SDL_Quit();
}
BENCHMARK(BM_SoundPreload)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
