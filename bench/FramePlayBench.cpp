// Engine CPU per frame in the play scene: the entry animation and a found-word animation with nine
// words on the list. Each benchmark iteration is one frame (input dispatch, scheduler, actions and the
// draw list into a counting renderer); the scene is rebuilt outside the timed frames.
#include "bench/support/BenchApp.h"
#include "bench/support/FrameStats.h"

#include "engine/scene/Sprite.h"
#include "game/content/GameUtils.h"
#include "game/core/SettingsKeys.h"
#include "game/play/GameScene.h"
#include "game/ui/VLabel.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using bench::BenchApp;
using bench::FRAME;

// A stage of nine words below stage 5 would be ideal; stage 11 has nine words, and with video offers off
// the countdown starts without the extra-time dialog.
constexpr const char* CATEGORY = "animals";
constexpr int NINE_WORD_STAGE = 11;
// The entry animation lasts 0.9 s.
constexpr int ENTRY_FRAMES = 54;
// The found-word animation lasts 0.75 s; a few frames more catch its end.
constexpr int FOUND_WORD_FRAMES = 48;

game::GameScene* openStage(BenchApp& app, int stage) {
    app.show(game::GameScene::createScene(CATEGORY, stage));
    return app.layer<game::GameScene>();
}

void prepare(BenchApp& app) {
    app.markTutorialsSeen();
    game::keys::write(app.engine().settings(), game::keys::VIDEO_AD, false);
}

void BM_PlayEntryAnimation(benchmark::State& state) {
    BenchApp app;
    prepare(app);
    bench::FrameStats stats;
    int frame = ENTRY_FRAMES;
    for (auto _ : state) {
        if (frame == ENTRY_FRAMES) {
            // The scene enters in the untimed tick; its timers fire in the frames that follow.
            if (!openStage(app, NINE_WORD_STAGE)) {
                state.SkipWithError("the play scene did not open");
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
BENCHMARK(BM_PlayEntryAnimation)->UseManualTime()->Iterations(bench::framesToRun(ENTRY_FRAMES * 40));

// The world positions of the key centres that spell `word` on the board as shown, or empty.
std::vector<engine::Vec2> wordPath(game::GameScene& scene, const std::string& word) {
    std::vector<std::string> letters;
    for (int k = 0; k < 25; ++k)
        letters.push_back(scene.getKeyLabel(k)->getString());
    std::vector<engine::Vec2> points;
    for (int key : game::GameUtils::findKeyIndexesFromMatrix(word, letters)) {
        if (key < 0) return {};
        points.push_back(scene.getBoardLayer()->convertToWorldSpace(scene.getKeySprite(key)->getPosition()));
    }
    return points;
}

// One trace as the frames it takes: press, moves between key centres, release, then the animation.
struct Trace {
    std::vector<engine::Vec2> moves;
};

Trace makeTrace(const std::vector<engine::Vec2>& centres) {
    Trace trace;
    for (std::size_t i = 1; i < centres.size(); ++i) {
        std::vector<engine::Vec2> part = bench::dragPoints(centres[i - 1], centres[i]);
        trace.moves.insert(trace.moves.end(), part.begin() + 1, part.end());
    }
    return trace;
}

void BM_PlayFoundWord(benchmark::State& state) {
    BenchApp app;
    prepare(app);
    bench::FrameStats stats;
    game::GameScene* scene = nullptr;
    std::size_t nextWord = 0;
    // Frames of the current trace: 0 press, 1..n moves, n + 1 release, then the animation.
    std::vector<engine::Vec2> centres;
    Trace trace;
    std::size_t frame = 0, traceFrames = 0;
    int found = 0;
    for (auto _ : state) {
        if (frame == traceFrames) {
            // The last word would complete the stage; keep nine words on the list and start again.
            if (!scene || nextWord + 1 >= scene->getWordsToFind().size()) {
                scene = openStage(app, NINE_WORD_STAGE);
                if (!scene || scene->getWordsToFind().size() != game::GameScene::MAX_WORDS) {
                    state.SkipWithError("no stage of nine words");
                    break;
                }
                app.advance(1.0f); // the entry animation, untimed
                nextWord = 0;
            }
            centres = wordPath(*scene, scene->getWordsToFind()[nextWord]);
            if (centres.empty()) {
                state.SkipWithError("a hidden word is not on the board");
                break;
            }
            trace = makeTrace(centres);
            traceFrames = trace.moves.size() + 2 + FOUND_WORD_FRAMES;
            frame = 0;
        }
        stats.frame(state, [&] {
            if (frame == 0)
                app.touchDown(centres.front());
            else if (frame <= trace.moves.size())
                app.touchMove(trace.moves[frame - 1]);
            else if (frame == trace.moves.size() + 1)
                app.touchUp(centres.back());
            app.step();
        });
        stats.drawCalls(app.engine().lastFrameDrawCalls());
        if (frame == trace.moves.size() + 1) {
            const auto& flags = scene->getWordFound();
            if (nextWord < flags.size() && flags[nextWord]) ++found;
            ++nextWord;
        }
        ++frame;
    }
    stats.report(state);
    state.counters["words_found"] = found;
}
BENCHMARK(BM_PlayFoundWord)->UseManualTime()->Iterations(bench::framesToRun(4000));

} // namespace

BENCHMARK_MAIN();
