#pragma once
// A headless game for benchmarks: a real Engine with the screen profile the launch code would pick for
// the frame, the repo's asset tree, everything the splash preloads, a fresh VGame, a port that answers
// every platform call, and a renderer that only counts draws. Time moves in 1/60 s ticks.
#include "engine/backends/headless/HeadlessAudio.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Scene.h"

#include <memory>
#include <string>
#include <vector>

namespace game {
class AppContext;
}

namespace bench {

inline constexpr float FRAME = 1.0f / 60.0f;

class BenchApp {
public:
    // frame: pixels, as the phone or window reports it.
    explicit BenchApp(engine::Size frame = {1080, 1920});
    // With `renderer` (not owned) drawing instead of the counting one from the start, so textures are
    // created there; `preload` false leaves the loading to the splash scene, as a real start does.
    BenchApp(engine::Size frame, engine::Renderer* renderer, bool preload);
    ~BenchApp();
    BenchApp(const BenchApp&) = delete;
    BenchApp& operator=(const BenchApp&) = delete;

    engine::Engine& engine() { return *engine_; }
    // The counting renderer (installed unless another was given).
    engine::HeadlessRenderer& renderer() { return renderer_; }
    const std::string& writableDir() const { return writable_; }
    static std::string assetDir();

    void step() { engine_->tick(FRAME); }
    void advance(float seconds);

    // Runs `scene` (replacing the running one) and ticks once so it is on screen.
    void show(engine::Scene* scene);
    // The first child of the running scene of type T (the game's scene layers), or null.
    template <class T> T* layer() const {
        engine::Scene* scene = engine_->getRunningScene();
        if (!scene) return nullptr;
        for (const auto& child : scene->getChildren())
            if (auto* found = dynamic_cast<T*>(child.get())) return found;
        return nullptr;
    }

    void touchDown(engine::Vec2 point) { engine_->eventDispatcher().dispatchTouchBegan(0, point); }
    void touchMove(engine::Vec2 point) { engine_->eventDispatcher().dispatchTouchMoved(0, point); }
    void touchUp(engine::Vec2 point) { engine_->eventDispatcher().dispatchTouchEnded(0, point); }

    // Settings a returning player has: tutorials seen, terms accepted.
    void markTutorialsSeen();

private:
    void preloadLikeSplash();

    engine::HeadlessRenderer renderer_;
    engine::HeadlessPlatform platform_;
    engine::HeadlessAudio audio_;
    std::string writable_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<game::AppContext> context_; // the port, the navigator and a fresh VGame
};

// Points of a drag from `from` to `to` in steps of at most `stepPoints`, both ends included.
std::vector<engine::Vec2> dragPoints(engine::Vec2 from, engine::Vec2 to, float stepPoints = 16.0f);

} // namespace bench
