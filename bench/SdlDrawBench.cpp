// What the engine adds to drawing, and a full rendered frame of the play scene, off-screen.
// BM_EngineOverRawDraw runs the play scene's entry animation through engine::SdlRenderer twice in each
// iteration: once as the engine does it (scheduler, actions, draw list, SDL), and once replaying the
// same frames' recorded quads straight into the same SdlRenderer; the ratio of the two is the engine's
// overhead. BM_PlaySceneRenderedFrame is one full frame of the settled play scene. Targets: a software
// surface (SDL_CreateSoftwareRenderer, no video needed) and, when the offscreen video driver works, an
// OpenGL renderer on a hidden window (Mesa llvmpipe). Each frame ends with the SDL queue flushed and,
// on OpenGL, a one-pixel read so the rasterising is inside the measured time.
#include "bench/support/BenchApp.h"
#include "bench/support/FrameStats.h"
#include "bench/support/SdlTarget.h"

#include "engine/backends/sdl/SdlRenderer.h"
#include "game/core/SettingsKeys.h"
#include "game/play/GameScene.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <variant>
#include <vector>

namespace {

using bench::BenchApp;

constexpr const char* CATEGORY = "animals";
constexpr int STAGE = 11;
constexpr int ENTRY_FRAMES = 54;

using bench::OPENGL;
using bench::SdlTarget;
using bench::SOFTWARE;
using bench::TargetKind;

// Records every draw of a frame with its vertices; textures are made by the SDL renderer behind it, so
// the recorded handles replay there.
class DrawListRecorder : public engine::Renderer {
public:
    struct Quad {
        engine::TextureId texture;
        engine::Vertex corners[4];
    };
    struct Triangles {
        engine::TextureId texture;
        std::vector<engine::Vertex> vertices;
    };
    struct Clip {
        bool on;
        engine::Rect rect;
    };
    using Op = std::variant<Quad, Triangles, Clip>;
    struct Frame {
        engine::Size designSize;
        engine::Color4B clear;
        std::vector<Op> ops;
    };

    explicit DrawListRecorder(engine::Renderer& target) : target_(target) {}

    void beginFrame(const engine::Size& designSize, const engine::Color4B& clearColor) override {
        frames_.push_back({designSize, clearColor, {}});
    }
    void endFrame() override {}
    engine::TextureId createTexture(int width, int height, const uint8_t* rgba,
                                    const std::string& debugName) override {
        return target_.createTexture(width, height, rgba, debugName);
    }
    void destroyTexture(engine::TextureId id) override { target_.destroyTexture(id); }
    void drawQuad(engine::TextureId texture, const engine::Vertex corners[4], const std::string&) override {
        Quad quad{texture, {}};
        std::copy(corners, corners + 4, quad.corners);
        frames_.back().ops.emplace_back(quad);
    }
    void drawTriangles(engine::TextureId texture, const engine::Vertex* vertices, int count,
                       const std::string&) override {
        frames_.back().ops.emplace_back(
            Triangles{texture, std::vector<engine::Vertex>(vertices, vertices + count)});
    }
    void setClip(const engine::Rect* worldRect) override {
        frames_.back().ops.emplace_back(Clip{worldRect != nullptr, worldRect ? *worldRect : engine::Rect()});
    }

    const std::vector<Frame>& frames() const { return frames_; }

private:
    engine::Renderer& target_;
    std::vector<Frame> frames_;
};

// The same frame drawn with no engine in between.
void replay(const DrawListRecorder::Frame& frame, engine::Renderer& renderer) {
    static const std::string noName;
    renderer.beginFrame(frame.designSize, frame.clear);
    for (const DrawListRecorder::Op& op : frame.ops) {
        if (const auto* quad = std::get_if<DrawListRecorder::Quad>(&op))
            renderer.drawQuad(quad->texture, quad->corners, noName);
        else if (const auto* tris = std::get_if<DrawListRecorder::Triangles>(&op))
            renderer.drawTriangles(tris->texture, tris->vertices.data(),
                                   static_cast<int>(tris->vertices.size()), noName);
        else if (const auto* clip = std::get_if<DrawListRecorder::Clip>(&op))
            renderer.setClip(clip->on ? &clip->rect : nullptr);
    }
    renderer.endFrame();
}

void prepare(BenchApp& app) {
    app.markTutorialsSeen();
    game::keys::write(app.engine().settings(), game::keys::VIDEO_AD, false);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_EngineOverRawDraw(benchmark::State& state) {
    const auto kind = static_cast<TargetKind>(state.range(0));
    const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
    std::unique_ptr<SdlTarget> target = SdlTarget::open(kind, width, height);
    if (!target) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    engine::SdlRenderer& sdl = target->renderer();
    // Record the entry animation's frames once (the textures are made in SDL on the way).
    DrawListRecorder recorder(sdl);
    BenchApp app({static_cast<float>(width), static_cast<float>(height)}, &recorder, true);
    prepare(app);
    app.show(game::GameScene::createScene(CATEGORY, STAGE));
    const std::size_t firstRecorded = recorder.frames().size();
    for (int i = 0; i < ENTRY_FRAMES; ++i)
        app.step();
    // Frames where nothing moved (the end of the animation) are not drawn and so not recorded.
    const std::size_t recordedFrames = recorder.frames().size() - firstRecorded;
    if (recordedFrames == 0) {
        state.SkipWithError("the entry animation drew nothing");
        return;
    }
    app.engine().setRenderer(&sdl);

    std::vector<double> engineFrames, rawFrames;
    double engineTotal = 0, rawTotal = 0;
    for (auto _ : state) {
        // Engine: the scene enters untimed, then the animation's frames are drawn through the engine.
        app.show(game::GameScene::createScene(CATEGORY, STAGE));
        target->finish();
        double engineSeconds = 0;
        for (int i = 0; i < ENTRY_FRAMES; ++i) {
            const auto start = std::chrono::steady_clock::now();
            app.step();
            target->finish();
            const double t = secondsSince(start);
            engineFrames.push_back(t);
            engineSeconds += t;
        }
        // Raw: the recorded frames straight into the same SDL renderer.
        for (std::size_t i = firstRecorded; i < recorder.frames().size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            replay(recorder.frames()[i], sdl);
            target->finish();
            const double t = secondsSince(start);
            rawFrames.push_back(t);
            rawTotal += t;
        }
        engineTotal += engineSeconds;
        state.SetIterationTime(engineSeconds / ENTRY_FRAMES);
    }
    constexpr double US = 1e6;
    state.counters["engine_median_us"] = median(engineFrames) * US;
    state.counters["raw_median_us"] = median(rawFrames) * US;
    state.counters["ratio"] = rawTotal > 0 ? engineTotal / rawTotal : 0;
    state.counters["frames_drawn"] = static_cast<double>(recordedFrames);
    state.SetLabel(kind == SOFTWARE ? "software" : "opengl");
}
BENCHMARK(BM_EngineOverRawDraw)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Args({SOFTWARE, 540, 960})
    ->Args({SOFTWARE, 1080, 1920})
    ->Args({OPENGL, 1080, 1920})
    ->Iterations(8);

void BM_PlaySceneRenderedFrame(benchmark::State& state) {
    const auto kind = static_cast<TargetKind>(state.range(0));
    const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
    std::unique_ptr<SdlTarget> target = SdlTarget::open(kind, width, height);
    if (!target) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    BenchApp app({static_cast<float>(width), static_cast<float>(height)}, &target->renderer(), true);
    prepare(app);
    app.show(game::GameScene::createScene(CATEGORY, STAGE));
    app.advance(1.0f); // settled: entry over, countdown running
    bench::FrameStats stats;
    for (auto _ : state) {
        stats.frame(state, [&] {
            app.engine().setNeedsRedraw();
            app.step();
            target->finish();
        });
        stats.drawCalls(target->renderer().drawCallsLastFrame());
    }
    stats.report(state);
    state.SetLabel(kind == SOFTWARE ? "software" : "opengl");
}
BENCHMARK(BM_PlaySceneRenderedFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Args({SOFTWARE, 540, 960})
    ->Args({SOFTWARE, 1080, 1920})
    ->Args({OPENGL, 1080, 1920})
    ->Iterations(bench::framesToRun(300));

} // namespace

BENCHMARK_MAIN();
