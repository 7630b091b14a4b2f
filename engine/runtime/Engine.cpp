#include "engine/runtime/Engine.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/runtime/Platform.h"
#include "engine/scene/BMFont.h"
#include "engine/scene/DrawContext.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace engine {

namespace {
// The engine's scene context, with the way back to its engine for Engine::of and Engine::owning.
class EngineContext final : public SceneContext {
public:
    EngineContext(const Services& services, Engine* engine) : SceneContext(services), engine_(engine) {}
    Engine* engine() const { return engine_; }
    void forgetEngine() { engine_ = nullptr; }

private:
    Engine* engine_;
};

// Float sums of frame steps land a hair short of whole durations.
constexpr float TIME_EPSILON = 1e-4f;
// A frame repaints only the area that changed when that is at most this share of the screen; beyond
// it a whole frame costs about the same.
constexpr float PARTIAL_REDRAW_MAX_SHARE = 0.9f;
// Frame pixels added around a changed area.
constexpr float PARTIAL_REDRAW_MARGIN = 2.0f;
} // namespace

// A slide-in: the incoming scene moves from one side to the origin while the outgoing one stays drawn.
struct Engine::Transition {
    RefPtr<Scene> from;
    RefPtr<Scene> to;
    SceneTransition::Kind kind;
    float duration;
    float elapsed = 0;
};

Engine* Engine::of(const Node* node) {
    return node ? owning(node->getSceneContext()) : nullptr;
}

Engine* Engine::owning(const SceneContext* context) {
    const auto* own = dynamic_cast<const EngineContext*>(context);
    return own ? own->engine() : nullptr;
}

Engine::Engine() {
    SceneContext::Services services;
    services.scheduler = &scheduler_;
    services.actionManager = &actionManager_;
    services.eventDispatcher = &eventDispatcher_;
    services.textureCache = &textureCache_;
    services.spriteFrameCache = &spriteFrameCache_;
    services.bmFontCache = &bmFontCache_;
    services.freeTypeCache = &freeTypeCache_;
    services.fileUtils = &fileUtils_;
    auto* context = new EngineContext(services, this);
    context_ = context;
    context->release(); // context_ holds the one reference
    context_->setVisibleSize(designSize_);
    context_->install();
    textureCache_.setContext(context_.get());
    spriteFrameCache_.setContext(context_.get());
    bmFontCache_.setFileLookup(&fileUtils_);
    audio_.setFileLookup(&fileUtils_);
    scheduler_.setPostUpdateHook([this](float dt) { actionManager_.update(dt); });
#ifndef __EMSCRIPTEN__
    // A save's fsync can take hundreds of milliseconds on a busy disk: never in a frame. (The browser
    // build has no threads; its file is in memory until the page copies it to its storage.)
    settings_.setBackgroundWrites(true);
#endif
}

Engine::~Engine() {
    // Nothing handed to the settings writer is lost: it lands, and is told, while all is still alive.
    settings_.waitForWrites();
    endScenes();
    pendingScene_.reset();
    // Everything that may hold nodes goes while this engine is still current, so node destructors
    // reach live services.
    actionManager_.removeAllActions();
    scheduler_.unscheduleAll();
    eventDispatcher_.removeAllEventListeners();
    AutoreleasePool::instance().drain();
    // Fonts were found through this engine's file lookup (search paths, resolution order); the next
    // engine may resolve the same names elsewhere, and nothing of this one may outlive it.
    bmFontCache_.clear();
    scheduler_.setPostUpdateHook(nullptr);
    // Nodes and textures that outlive this engine find no services in the context they keep.
    static_cast<EngineContext&>(*context_).forgetEngine();
    context_->detach();
    context_->uninstall();
}

void Engine::setRenderer(Renderer* renderer) {
    if (renderer != renderer_) dropOverlayCache();
    overlayTargetRefused_ = false;
    renderer_ = renderer;
    context_->setRenderer(renderer);
    redrawRequested_ = true;
    backendHasLastFrame_ = false;
}

void Engine::setPlatform(Platform* platform) {
    platform_ = platform;
    context_->setWebViews(platform);
}

void Engine::setDesignResolutionSize(float width, float height) {
    if (width <= 0 || height <= 0) {
        GT_LOGE("Engine", "design resolution %gx%g refused", double(width), double(height));
        return;
    }
    designSize_ = Size(width, height);
    context_->setVisibleSize(designSize_);
    redrawRequested_ = true;
}

Vec2 Engine::convertFrameToDesign(const Vec2& pixel) const {
    if (frameSize_.width <= 0 || frameSize_.height <= 0) return pixel;
    const float x = pixel.x * designSize_.width / frameSize_.width;
    const float y = designSize_.height - pixel.y * designSize_.height / frameSize_.height;
    return {x, y};
}

Vec2 Engine::convertDesignToFrame(const Vec2& design) const {
    if (frameSize_.width <= 0 || frameSize_.height <= 0 || designSize_.width <= 0 || designSize_.height <= 0)
        return design;
    const float x = design.x * frameSize_.width / designSize_.width;
    const float y = (designSize_.height - design.y) * frameSize_.height / designSize_.height;
    return {x, y};
}

// --- scenes --------------------------------------------------------------------------------------------

Scene* Engine::getRunningScene() const {
    return sceneStack_.empty() ? nullptr : sceneStack_.back().get();
}

bool Engine::isInTransition() const {
    return transition_ != nullptr;
}

void Engine::sceneChanged() {
    eventDispatcher_.setSceneRoot(getRunningScene());
    redrawRequested_ = true;
}

void Engine::runWithScene(Scene* scene) {
    if (!scene) {
        GT_LOGE("Engine", "runWithScene: null scene");
        return;
    }
    if (!sceneStack_.empty()) {
        replaceScene(scene);
        return;
    }
    sceneStack_.emplace_back(scene);
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
    sceneChanged();
}

void Engine::replaceScene(Scene* scene, SceneTransition transition) {
    if (!scene) {
        GT_LOGE("Engine", "replaceScene: null scene");
        return;
    }
    pendingScene_ = scene;
    pendingTransition_ = isReducedMotion() ? SceneTransition::none() : transition;
    pending_ = Pending::Replace;
}

void Engine::pushScene(Scene* scene) {
    if (!scene) {
        GT_LOGE("Engine", "pushScene: null scene");
        return;
    }
    pendingScene_ = scene;
    pendingTransition_ = SceneTransition::none();
    pending_ = Pending::Push;
}

void Engine::popScene() {
    pendingScene_.reset();
    pending_ = Pending::Pop;
}

void Engine::finishTransition() {
    if (!transition_) return;
    std::unique_ptr<Transition> transition = std::move(transition_);
    transition->to->setPosition(Vec2(0, 0));
    transition->from->onExit();
    transition->from->cleanup();
    transition->to->onEnterTransitionDidFinish();
    eventDispatcher_.setInputEnabled(true);
    sceneChanged();
}

void Engine::updateTransition(float dt) {
    if (!transition_) return;
    Transition& t = *transition_;
    t.elapsed += dt;
    if (t.elapsed >= t.duration - TIME_EPSILON) {
        finishTransition();
        return;
    }
    const float width = designSize_.width;
    const float progress = t.elapsed / t.duration;
    const float startX = t.kind == SceneTransition::Kind::SlideInFromLeft ? -width : width;
    t.to->setPosition(Vec2(startX * (1 - progress), 0));
}

void Engine::applyPendingSceneChange() {
    if (pending_ == Pending::None) return;
    const Pending kind = pending_;
    RefPtr<Scene> scene = std::move(pendingScene_);
    const SceneTransition transition = pendingTransition_;
    pending_ = Pending::None;
    pendingScene_.reset();
    // A change asked for during a slide ends the slide first.
    finishTransition();

    switch (kind) {
    case Pending::None:
        break;
    case Pending::Replace: {
        if (sceneStack_.empty()) {
            runWithScene(scene.get());
            return;
        }
        RefPtr<Scene> old = sceneStack_.back();
        if (old == scene) return;
        sceneStack_.back() = scene;
        const bool slide = transition.kind != SceneTransition::Kind::None && transition.duration > 0;
        old->onExitTransitionDidStart();
        if (!slide) {
            old->onExit();
            old->cleanup();
            scene->onEnter();
            scene->onEnterTransitionDidFinish();
            sceneChanged();
            return;
        }
        transition_ =
            std::make_unique<Transition>(Transition{old, scene, transition.kind, transition.duration});
        scene->setPosition(Vec2(transition.kind == SceneTransition::Kind::SlideInFromLeft ? -designSize_.width
                                                                                          : designSize_.width,
                                0));
        scene->onEnter();
        // No input while the scenes slide: touches in progress are cancelled.
        eventDispatcher_.cancelAllTouches();
        eventDispatcher_.setInputEnabled(false);
        sceneChanged();
        return;
    }
    case Pending::Push: {
        if (!sceneStack_.empty()) {
            Scene* below = sceneStack_.back().get();
            below->onExitTransitionDidStart();
            below->onExit();
        }
        sceneStack_.push_back(scene);
        scene->onEnter();
        scene->onEnterTransitionDidFinish();
        sceneChanged();
        return;
    }
    case Pending::Pop: {
        if (sceneStack_.size() <= 1) {
            // Popping the last scene ends the run.
            end();
            return;
        }
        RefPtr<Scene> top = sceneStack_.back();
        sceneStack_.pop_back();
        top->onExitTransitionDidStart();
        top->onExit();
        top->cleanup();
        Scene* below = sceneStack_.back().get();
        below->onEnter();
        below->onEnterTransitionDidFinish();
        sceneChanged();
        return;
    }
    }
}

void Engine::endScenes() {
    if (transition_) {
        std::unique_ptr<Transition> transition = std::move(transition_);
        transition->from->onExit();
        transition->from->cleanup();
    }
    // Take the stack first: the hooks below may ask for scene changes, which no longer apply.
    std::vector<RefPtr<Scene>> stack = std::move(sceneStack_);
    sceneStack_.clear();
    eventDispatcher_.setSceneRoot(nullptr);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        Scene* scene = it->get();
        if (scene->isRunning()) {
            scene->onExitTransitionDidStart();
            scene->onExit();
        }
        scene->cleanup();
    }
    pending_ = Pending::None;
    pendingScene_.reset();
}

// --- frame loop ----------------------------------------------------------------------------------------

void Engine::tick(float dt) {
    if (ended_) return;
    if (endRequested_) {
        endScenes();
        // Whatever the scenes wrote on their way out is on disk when the run is over.
        settings_.waitForWrites();
        ended_ = true;
        eventDispatcher_.setInputEnabled(true);
        AutoreleasePool::instance().drain();
        return;
    }
    // Saves written since the last frame are told (also in the background); one that failed is tried
    // again (there too, where the app may be killed).
    settings_.deliverWrites();
    if (settings_.retryDue(dt < 0 ? 0 : dt)) settings_.flush();
    if (!animating_) {
        // In the background: no timers, actions or drawing, but work handed back by other threads
        // still arrives.
        scheduler_.runQueuedFunctions();
        AutoreleasePool::instance().drain();
        return;
    }
    if (dt < 0) dt = 0;
    totalTime_ += dt;
    ++totalFrames_;

    // Images decoded ahead on worker threads join the cache before anything of this frame asks for them.
    textureCache_.adoptDecoded();
    scheduler_.update(dt);
    if (scheduler_.lastUpdateWork() > 0) redrawRequested_ = true;
    updateTransition(dt);
    applyPendingSceneChange();
    // A still screen costs nothing: the last picture stays until something moves or changes.
    if (renderer_ && needsRedraw()) {
        renderFrame(true);
    } else if (renderer_ && sceneHasOverlayRoot_ && !overlayCache_ && !overlayTargetRefused_) {
        // At rest on a screen that can show an overlay, the texture for the picture below it is made
        // now: making a frame-sized target costs several milliseconds (fresh memory), which would
        // otherwise fall in the overlay's first frame.
        overlayCache_ = renderer_->createTargetTexture("the scene below the overlay");
        overlayCacheValid_ = false;
        overlayTargetRefused_ = overlayCache_ == 0;
    } else if (renderer_ && !sceneHasOverlayRoot_ && overlayCache_) {
        // Let go at rest too: freeing megabytes takes a millisecond or two of a frame.
        dropOverlayCache();
    }
    AutoreleasePool::instance().drain();
}

bool Engine::needsRedraw() const {
    if (redrawRequested_ || transition_ || pending_ != Pending::None || context_->isSceneChanged())
        return true;
    if (eventDispatcher_.inputEventCount() != inputSeenAtDraw_) return true;
    // Running actions cover the scroll view's bounce too.
    return actionManager_.getNumberOfRunningActions() > 0;
}

void Engine::drawFrame() {
    renderFrame(false);
}

void Engine::renderFrame(bool fromFrameLoop) {
    if (!renderer_) return;
    // The scene graph is walked into a draw list first; the backend then gets all of it, or only the
    // part of the picture that changed since the last frame when its target still holds that frame.
    std::swap(drawList_, previousDrawList_);
    const Color4B clearColor(0, 0, 0, 255);
    drawList_.clear(designSize_, clearColor);
    DrawContext context(*renderer_, drawList_);
    const AffineTransform identity = AffineTransform::identity();
    // During a slide the outgoing scene is drawn first and the incoming one over it.
    if (transition_) transition_->from->visit(context, identity, 255);
    if (Scene* scene = getRunningScene()) scene->visit(context, identity, 255);

    const bool cull = renderer_->skipsHiddenDraws();
    const bool keeps = renderer_->keepsLastFrame();
    // Under a dialog or menu the scene below is taken from its kept picture: one copy, then the overlay.
    const std::size_t overlayStart = drawList_.overlayStart;
    const bool cached = overlayStart != DrawList::NO_OVERLAY && overlayStart > 0 && updateOverlayCache(cull);
    // The picture goes stale without an overlay; its texture stays while the screen can show one (and
    // goes at the next rest otherwise).
    sceneHasOverlayRoot_ = drawList_.hasOverlayRoot;
    if (overlayStart == DrawList::NO_OVERLAY) overlayCacheValid_ = false;
    const auto replayFrame = [&](const Rect* area) {
        if (!cached) return drawList_.replay(*renderer_, area, cull);
        renderer_->setClip(area);
        renderer_->drawTarget(overlayCache_);
        return 1 + drawList_.replay(*renderer_, area, cull, overlayStart);
    };
    Rect changed;
    const bool known = backendHasLastFrame_ && DrawList::changedArea(previousDrawList_, drawList_, changed);
    const bool unchanged = known && (changed.size.width <= 0 || changed.size.height <= 0);
    const bool partial = known && keeps &&
                         changed.size.width * changed.size.height <=
                             PARTIAL_REDRAW_MAX_SHARE * designSize_.width * designSize_.height;
    lastFrameUsedOverlayCache_ = false;
    // Something asked for a frame (a timer ran, an action stepped) but the picture is the same: a target
    // that keeps its pixels has it already, and a window still shows the last one it presented.
    if (unchanged && (keeps || fromFrameLoop)) {
        lastFrameUpdate_ = FrameUpdate::None;
        lastDrawsSent_ = 0;
    } else if (partial) {
        // A little margin: edges are rounded to whole pixels and filtered textures reach a pixel further.
        const float margin = PARTIAL_REDRAW_MARGIN * designSize_.width / std::max(1.0f, frameSize_.width);
        const Rect area(changed.getMinX() - margin, changed.getMinY() - margin,
                        changed.size.width + 2 * margin, changed.size.height + 2 * margin);
        renderer_->beginPartialFrame(designSize_, clearColor, area);
        lastDrawsSent_ = replayFrame(&area);
        renderer_->endFrame();
        lastFrameUpdate_ = FrameUpdate::Part;
        lastFrameUsedOverlayCache_ = cached;
    } else {
        renderer_->beginFrame(designSize_, clearColor);
        lastDrawsSent_ = replayFrame(nullptr);
        renderer_->endFrame();
        lastFrameUpdate_ = FrameUpdate::Whole;
        lastFrameUsedOverlayCache_ = cached;
    }
    backendHasLastFrame_ = true;
    lastDrawCalls_ = context.drawCalls;
    redrawRequested_ = false;
    context_->clearSceneChanged();
    inputSeenAtDraw_ = eventDispatcher_.inputEventCount();
}

bool Engine::updateOverlayCache(bool cull) {
    if (!overlayCache_) {
        overlayCache_ = renderer_->createTargetTexture("the scene below the overlay");
        overlayCacheValid_ = false;
        if (!overlayCache_) return false;
    }
    belowOverlay_.assignPrefix(drawList_, drawList_.overlayStart);
    Rect changed;
    const bool known = overlayCacheValid_ && DrawList::changedArea(overlayCacheList_, belowOverlay_, changed);
    if (known && (changed.size.width <= 0 || changed.size.height <= 0)) return true;
    const Color4B clearColor = drawList_.clearColor;
    if (known) {
        // Only the part that changed (a clock ticking below a dialog), with the frame's margin.
        const float margin = PARTIAL_REDRAW_MARGIN * designSize_.width / std::max(1.0f, frameSize_.width);
        const Rect area(changed.getMinX() - margin, changed.getMinY() - margin,
                        changed.size.width + 2 * margin, changed.size.height + 2 * margin);
        renderer_->beginTarget(overlayCache_, designSize_, clearColor, &area);
        belowOverlay_.replay(*renderer_, &area, cull);
    } else {
        renderer_->beginTarget(overlayCache_, designSize_, clearColor, nullptr);
        belowOverlay_.replay(*renderer_, nullptr, cull);
    }
    renderer_->endTarget();
    std::swap(overlayCacheList_, belowOverlay_);
    overlayCacheValid_ = true;
    ++overlayCacheUpdates_;
    return true;
}

void Engine::dropOverlayCache() {
    if (overlayCache_ && renderer_) renderer_->destroyTexture(overlayCache_);
    overlayCache_ = 0;
    overlayCacheValid_ = false;
    overlayCacheList_.ops.clear();
    overlayCacheList_.vertices.clear();
}

} // namespace engine
