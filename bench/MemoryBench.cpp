// Memory with the w1600 art (a 1080 x 1920 frame): every screen visited, then
//  - BM_VisitEveryScreenInProcess: the bytes of the textures in the engine's cache and this process's
//    peak resident memory, with the counting renderer (no backend copies);
//  - BM_DesktopPeakMemory: the desktop program's peak resident memory (its SDL software renderer holds
//    its own copy of every texture), driven by a script through splash, category board, stage
//    selection, play (with the hint and the exit dialog), statistics and the terms page;
//  - BM_DesktopWindowPeakMemory: the same session in a 1080 x 1920 window on a virtual display (xvfb-run),
//    drawn as the program draws its window (SDL's software renderer), and /1 with SDL_RENDER_DRIVER=opengl
//    (Mesa's driver mapped into the process); the peak is the program's own (GNU time), not the X server's.
#include "bench/support/BenchApp.h"
#include "bench/support/Spawn.h"

#include "game/dialogs/ExitPuzzleDialog.h"
#include "game/play/GameScene.h"
#include "game/scenes/HomeScene.h"
#include "game/scenes/PrivacyScene.h"
#include "game/scenes/SplashScene.h"
#include "game/scenes/StageSelectScene.h"
#include "game/scenes/StatsScene.h"
#include "game/ui/SideMenu.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

constexpr const char* CATEGORY = "animals";

// VmHWM of this process in KiB.
long peakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

void BM_VisitEveryScreenInProcess(benchmark::State& state) {
    for (auto _ : state) {
        bench::BenchApp app({1080, 1920});
        app.show(game::SplashScene::createScene());
        app.advance(1.0f);
        app.show(game::HomeScene::createScene());
        app.advance(1.0f);
        if (auto* home = app.layer<game::HomeScene>())
            if (game::SideMenu* menu = game::SideMenu::createSideMenu(home->getDimLayer())) menu->show();
        app.advance(1.0f);
        app.show(game::StageSelectScene::createScene(CATEGORY));
        app.advance(2.5f);
        app.show(game::GameScene::createScene(CATEGORY, 1));
        app.advance(6.0f);
        if (auto* play = app.layer<game::GameScene>())
            if (auto* dialog = game::ExitPuzzleDialog::createDialog(play->getDimLayer(), CATEGORY))
                dialog->show();
        app.advance(1.0f);
        app.show(game::StatsScene::createScene());
        app.advance(2.0f);
        app.show(game::PrivacyScene::createScene(false));
        app.advance(1.0f);
        state.counters["textures"] = static_cast<double>(app.engine().textureCache().getCount());
        state.counters["texture_MiB"] =
            static_cast<double>(app.engine().textureCache().getTotalBytes()) / (1024.0 * 1024.0);
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(peakResidentKiB()) / 1024.0;
}
BENCHMARK(BM_VisitEveryScreenInProcess)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr const char* VISIT_SCRIPT = R"(# every screen at 1080 x 1920 (design 800 x 1422)
wait 4.5
# the "animals" tile (first visit: the tutorial points at it)
tap 106 1160
wait 2.5
# stage 1 (its tutorial)
tap 80 1020
# entry animation and the hint of the first puzzle
wait 8
key back
wait 1
deeplink gtl://stats
wait 2
platform prompt-consent
wait 2
quit
)";

void BM_DesktopPeakMemory(benchmark::State& state) {
#ifndef GT_GLYPHTRAIL
    state.SkipWithError("glyphtrail is not built");
#else
    const std::string dir = bench::makeTempDir("glyphtrail-memory");
    std::ofstream(dir + "visit.txt") << VISIT_SCRIPT;
    long peak = 0;
    for (auto _ : state) {
        bench::removeTree(dir + "data");
        const bench::SpawnResult run =
            bench::spawnAndWait({GT_GLYPHTRAIL, "--headless", "--window", "1080x1920", "--data-dir",
                                 dir + "data", "--script", dir + "visit.txt"});
        if (!run.started || run.exitStatus != 0) {
            state.SkipWithError("the scripted session failed");
            break;
        }
        peak = std::max(peak, run.peakResidentKiB);
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
    bench::removeTree(dir);
#endif
}
BENCHMARK(BM_DesktopPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

bool isExecutable(const char* path) {
    return access(path, X_OK) == 0;
}

void BM_DesktopWindowPeakMemory(benchmark::State& state) {
#ifndef GT_GLYPHTRAIL
    state.SkipWithError("glyphtrail is not built");
#else
    const char* xvfbRun = "/usr/bin/xvfb-run";
    const char* gnuTime = "/usr/bin/time";
    if (!isExecutable(xvfbRun) || !isExecutable(gnuTime)) {
        state.SkipWithError("xvfb-run or GNU time is not installed");
        return;
    }
    const bool opengl = state.range(0) == 1;
    const std::string dir = bench::makeTempDir("glyphtrail-window-memory");
    std::ofstream(dir + "visit.txt") << VISIT_SCRIPT;
    std::vector<std::string> environment = {"SDL_AUDIODRIVER=dummy"};
    if (opengl) environment.emplace_back("SDL_RENDER_DRIVER=opengl");
    long peak = 0;
    for (auto _ : state) {
        bench::removeTree(dir + "data");
        std::remove((dir + "peak.txt").c_str());
        const bench::SpawnResult run =
            bench::spawnAndWait({xvfbRun, "-a", "-s", "-screen 0 1200x2000x24", gnuTime, "-f", "%M", "-o",
                                 dir + "peak.txt", GT_GLYPHTRAIL, "--window", "1080x1920", "--data-dir",
                                 dir + "data", "--script", dir + "visit.txt"},
                                environment);
        long kib = 0;
        std::ifstream(dir + "peak.txt") >> kib;
        if (!run.started || run.exitStatus != 0 || kib <= 0) {
            state.SkipWithError("the windowed session failed");
            break;
        }
        peak = std::max(peak, kib);
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
    state.SetLabel(opengl ? "OpenGL window" : "software window");
    bench::removeTree(dir);
#endif
}
BENCHMARK(BM_DesktopWindowPeakMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
