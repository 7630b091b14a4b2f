// Engine CPU per frame in the menus: the stage-selection enter animation, the side menu opening and
// the category board scrolling; and a still board, which must draw nothing. Each benchmark iteration is one
// frame (input dispatch, scheduler, actions and the draw list into a counting renderer); scenes are built
// outside the timed frames.
#include "bench/support/BenchApp.h"
#include "bench/support/FrameStats.h"

#include "engine/scene/ColorLayer.h"
#include "game/core/VGame.h"
#include "game/scenes/HomeScene.h"
#include "game/scenes/StageSelectScene.h"
#include "game/ui/SideMenu.h"

#include <benchmark/benchmark.h>

namespace {

using bench::BenchApp;

constexpr const char* CATEGORY = "animals";
// With 24 stages solved the highlight after the keys runs longest: about 0.96 + 0.048 * 24 + 0.12 s.
constexpr int SOLVED_STAGES = 24;
constexpr int STAGE_SELECT_FRAMES = 140;
// The side menu's rows are in place about 0.94 s after show().
constexpr int SIDE_MENU_FRAMES = 60;
// After the finger lifts, the board settles (inertia, bounce) within about a second.
constexpr int SCROLL_SETTLE_FRAMES = 60;

void BM_StageSelectEnter(benchmark::State& state) {
    BenchApp app;
    app.markTutorialsSeen();
    game::VGame::getInstance()->setPosition(CATEGORY, SOLVED_STAGES);
    bench::FrameStats stats;
    int frame = STAGE_SELECT_FRAMES;
    for (auto _ : state) {
        if (frame == STAGE_SELECT_FRAMES) {
            app.show(game::StageSelectScene::createScene(CATEGORY));
            if (!app.layer<game::StageSelectScene>()) {
                state.SkipWithError("the stage selection did not open");
                break;
            }
            frame = 0;
        }
        stats.frame(state, [&] { app.step(); });
        stats.drawCalls(app.engine().lastFrameDrawCalls());
        ++frame;
    }
    stats.report(state);
}
BENCHMARK(BM_StageSelectEnter)->UseManualTime()->Iterations(bench::framesToRun(STAGE_SELECT_FRAMES * 20));

void BM_SideMenuOpen(benchmark::State& state) {
    BenchApp app;
    app.markTutorialsSeen();
    app.show(game::HomeScene::createScene());
    game::HomeScene* home = app.layer<game::HomeScene>();
    if (!home) {
        state.SkipWithError("the category board did not open");
        return;
    }
    app.advance(0.5f);
    bench::FrameStats stats;
    game::SideMenu* menu = nullptr;
    int frame = 0;
    for (auto _ : state) {
        if (frame == SIDE_MENU_FRAMES) {
            // Closing is not measured here: slide it out and let it go, untimed.
            if (menu) menu->hide();
            app.advance(0.4f);
            frame = 0;
        }
        // The first frame builds the menu and starts its actions, as the menu button's delay does.
        stats.frame(state, [&] {
            if (frame == 0) {
                menu = game::SideMenu::createSideMenu(home->getDimLayer());
                if (menu) menu->show();
            }
            app.step();
        });
        stats.drawCalls(app.engine().lastFrameDrawCalls());
        if (!menu) {
            state.SkipWithError("the side menu did not open");
            break;
        }
        ++frame;
    }
    stats.report(state);
}
BENCHMARK(BM_SideMenuOpen)->UseManualTime()->Iterations(bench::framesToRun(SIDE_MENU_FRAMES * 40));

void BM_HomeScroll(benchmark::State& state) {
    BenchApp app;
    app.markTutorialsSeen();
    app.show(game::HomeScene::createScene());
    if (!app.layer<game::HomeScene>()) {
        state.SkipWithError("the category board did not open");
        return;
    }
    app.advance(0.5f);
    // A fling up the board and, next time, back down: 16 points a frame, then the settling frames.
    const std::vector<engine::Vec2> up = bench::dragPoints({400, 250}, {400, 850});
    const std::vector<engine::Vec2> down = bench::dragPoints({400, 850}, {400, 250});
    bench::FrameStats stats;
    bool goingUp = true;
    std::size_t frame = 0;
    const std::size_t cycle = up.size() + 1 + SCROLL_SETTLE_FRAMES;
    for (auto _ : state) {
        const std::vector<engine::Vec2>& path = goingUp ? up : down;
        stats.frame(state, [&] {
            if (frame == 0)
                app.touchDown(path.front());
            else if (frame < path.size())
                app.touchMove(path[frame]);
            else if (frame == path.size())
                app.touchUp(path.back());
            app.step();
        });
        stats.drawCalls(app.engine().lastFrameDrawCalls());
        if (++frame == cycle) {
            frame = 0;
            goingUp = !goingUp;
        }
    }
    stats.report(state);
}
BENCHMARK(BM_HomeScroll)->UseManualTime()->Iterations(bench::framesToRun(4000));

// A still category board: the frame loop still ticks, but nothing moves, so nothing may be drawn.
void BM_HomeIdleFrame(benchmark::State& state) {
    BenchApp app;
    app.markTutorialsSeen();
    app.show(game::HomeScene::createScene());
    if (!app.layer<game::HomeScene>()) {
        state.SkipWithError("the category board did not open");
        return;
    }
    app.advance(1.0f);
    const int drawnBefore = app.renderer().framesDrawn();
    bench::FrameStats stats;
    for (auto _ : state)
        stats.frame(state, [&] { app.step(); });
    stats.report(state);
    state.counters["frames_drawn"] = app.renderer().framesDrawn() - drawnBefore;
}
BENCHMARK(BM_HomeIdleFrame)->UseManualTime()->Iterations(bench::framesToRun(600));

} // namespace

BENCHMARK_MAIN();
