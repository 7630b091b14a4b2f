#pragma once
// The one engine object: owns the scheduler, action manager, event dispatcher, caches, file lookup,
// settings and audio, runs the scene stack and draws frames. Engine::tick(dt) is one frame:
//   1. scheduler (timers, queued main-thread work, then actions), 2. pending scene changes,
//   3. rendering (when a renderer is installed, the loop is animating and needsRedraw()), 4. the pool drain.
// Input is fed between ticks through the event dispatcher (or the inject helpers below).
#include "engine/actions/ActionManager.h"
#include "engine/base/FileUtils.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Size.h"
#include "engine/events/EventDispatcher.h"
#include "engine/runtime/Audio.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/scene/DrawContext.h"
#include "engine/scene/FontCaches.h"
#include "engine/scene/SceneContext.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

#include <memory>
#include <vector>

namespace engine {

class Node;
class Platform;
class Renderer;
class Scene;

struct SceneTransition {
    enum class Kind { None, SlideInFromLeft, SlideInFromRight };
    Kind kind = Kind::None;
    float duration = 0; // seconds

    static SceneTransition none() { return {}; }
    static SceneTransition slideInFromLeft(float seconds) { return {Kind::SlideInFromLeft, seconds}; }
    static SceneTransition slideInFromRight(float seconds) { return {Kind::SlideInFromRight, seconds}; }
};

class Engine {
public:
    // The engine that runs this node (the owner of the scene context it keeps), or null when it has none
    // or its engine has gone. Code of a node reaches the engine through here.
    static Engine* of(const Node* node);
    // The engine that owns this scene context, or null (none given, another's, or its engine has gone).
    // There is no "current engine": code with no node at hand is given its engine (the game's through
    // its app context).
    static Engine* owning(const SceneContext* context);

    Engine();
    ~Engine(); // ends the running scenes (onExit, cleanup) and drains the pool

    // --- services ---------------------------------------------------------------------------------
    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actionManager_; }
    EventDispatcher& eventDispatcher() { return eventDispatcher_; }
    TextureCache& textureCache() { return textureCache_; }
    // Bitmap fonts and FreeType faces loaded through this engine (gone with it).
    BMFontCache& bmFontCache() { return bmFontCache_; }
    FreeTypeCache& freeTypeCache() { return freeTypeCache_; }
    SpriteFrameCache& spriteFrameCache() { return spriteFrameCache_; }
    FileUtils& fileUtils() { return fileUtils_; }
    SettingsStore& settings() { return settings_; }
    Audio& audio() { return audio_; }
    // What this engine lends its nodes and textures (they keep it; see SceneContext.h).
    SceneContext& sceneContext() { return *context_; }

    // Backends are not owned; either may be null (nothing drawn / no platform services).
    void setRenderer(Renderer* renderer);
    Renderer* renderer() const { return renderer_; }
    void setPlatform(Platform* platform);
    Platform* platform() const { return platform_; }

    // --- view ---------------------------------------------------------------------------------------
    // Frame size in pixels (from the platform, or set directly by tests).
    void setFrameSize(const Size& pixels) { frameSize_ = pixels; }
    Size getFrameSize() const { return frameSize_; }
    // Stretch-to-fill: the design area covers the whole frame, each axis scaled on its own.
    void setDesignResolutionSize(float width, float height);
    Size getDesignResolutionSize() const { return designSize_; }
    // With stretch-to-fill the visible size is the design size and the origin is (0, 0).
    Size getVisibleSize() const { return designSize_; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    void setContentScaleFactor(float factor) { context_->setContentScaleFactor(factor); }
    float getContentScaleFactor() const { return context_->contentScaleFactor(); }
    // Converts a frame pixel position (origin top-left, y down) to design points (origin bottom-left).
    Vec2 convertFrameToDesign(const Vec2& pixel) const;
    // The other way round: design points to a frame pixel position.
    Vec2 convertDesignToFrame(const Vec2& design) const;

    // --- scenes --------------------------------------------------------------------------------------
    void runWithScene(Scene* scene);
    // Takes effect at the next tick's scene step, after the current event has been dispatched.
    void replaceScene(Scene* scene, SceneTransition transition = SceneTransition::none());
    // Pushes a scene over the running one (the running one stays in the stack, off screen).
    void pushScene(Scene* scene);
    void popScene();
    Scene* getRunningScene() const;
    std::size_t sceneStackSize() const { return sceneStack_.size(); }
    bool isInTransition() const;
    // Reduced motion (a player's setting, or the system's preference): slide transitions become cuts,
    // motion actions jump to their end (ActionInterval::isMotion) and loops hold still. Timers and the
    // actions' durations are unchanged, so play waits exactly as long.
    void setReducedMotion(bool reduced) { context_->setReducedMotion(reduced); }
    bool isReducedMotion() const { return context_->isReducedMotion(); }
    // High contrast (a player's setting, or the system's preference): read by the game where it picks
    // colours; screens made after a change follow it.
    void setHighContrast(bool high) { highContrast_ = high; }
    bool isHighContrast() const { return highContrast_; }

    // --- frame loop -----------------------------------------------------------------------------------
    // One frame of dt seconds (see the class comment). Does nothing after end(). First the settings
    // writes that landed since the last tick are delivered, and a failed one is retried when due (also
    // in the background). The settings are written on a worker thread where threads exist; the end
    // (and the destructor) wait for every write to land.
    void tick(float dt);
    // Stopping the animation stops timers, actions and drawing in tick() (the app is in the background).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Ends the run: the scenes leave the screen at the next tick; isEnded() becomes true.
    void end() { endRequested_ = true; }
    bool isEnded() const { return ended_; }
    // Seconds of game time so far (sum of dt).
    double getTotalTime() const { return totalTime_; }
    unsigned getTotalFrames() const { return totalFrames_; }
    // A frame is needed: something moves (running actions, a transition, an active scroll) or a change
    // was made since the last drawn frame. Front ends use it to sleep when nothing changes.
    bool needsRedraw() const;
    // The next frame is drawn whole (the window was exposed, the backend lost its picture).
    void setNeedsRedraw() {
        redrawRequested_ = true;
        backendHasLastFrame_ = false;
        overlayCacheValid_ = false;
    }
    // Statistics of the last drawn frame.
    int lastFrameDrawCalls() const { return lastDrawCalls_; }
    // What the last drawn frame drew, in order (benchmarks replay it elsewhere).
    const DrawList& lastDrawList() const { return drawList_; }
    // How the last frame reached the backend: every draw, only the area that changed, or nothing at all
    // (the picture was the same), and the draws sent.
    enum class FrameUpdate { Whole, Part, None };
    FrameUpdate lastFrameUpdate() const { return lastFrameUpdate_; }
    int lastFrameDrawsSent() const { return lastDrawsSent_; }
    // Whether the last drawn frame took what lies below an overlay from its kept picture, and how often
    // that picture was drawn (whole or in part) since the engine started.
    bool lastFrameUsedOverlayCache() const { return lastFrameUsedOverlayCache_; }
    unsigned overlayCacheUpdates() const { return overlayCacheUpdates_; }

    // Draws the running scene now (outside tick), e.g. for a screenshot.
    void drawFrame();

private:
    // Walks the scenes into the draw list and sends the backend what changed. From the frame loop an
    // unchanged picture is not sent at all (the window keeps showing it).
    void renderFrame(bool fromFrameLoop);
    // Brings the picture below the overlay up to date (drawList_.overlayStart ops); false when it cannot
    // be kept (the backend has no off-screen pictures).
    bool updateOverlayCache(bool cull);
    void dropOverlayCache();
    void applyPendingSceneChange();
    void updateTransition(float dt);
    void finishTransition();
    void endScenes();
    void sceneChanged();

    Scheduler scheduler_;
    ActionManager actionManager_;
    EventDispatcher eventDispatcher_;
    TextureCache textureCache_;
    SpriteFrameCache spriteFrameCache_;
    BMFontCache bmFontCache_;
    FreeTypeCache freeTypeCache_;
    FileUtils fileUtils_;
    SettingsStore settings_;
    Audio audio_;
    Renderer* renderer_ = nullptr;
    Platform* platform_ = nullptr;

    Size frameSize_{800, 1200};
    Size designSize_{800, 1200};

    std::vector<RefPtr<Scene>> sceneStack_;
    RefPtr<Scene> pendingScene_;
    SceneTransition pendingTransition_;
    bool highContrast_ = false;
    enum class Pending { None, Replace, Push, Pop } pending_ = Pending::None;
    struct Transition;
    std::unique_ptr<Transition> transition_;

    bool animating_ = true;
    bool endRequested_ = false;
    bool ended_ = false;
    bool redrawRequested_ = true;
    double totalTime_ = 0;
    unsigned totalFrames_ = 0;
    int lastDrawCalls_ = 0;
    DrawList drawList_, previousDrawList_;
    bool backendHasLastFrame_ = false; // the backend's target holds the picture of previousDrawList_
    FrameUpdate lastFrameUpdate_ = FrameUpdate::Whole;
    int lastDrawsSent_ = 0;
    // The picture below an overlay: its texture in the backend, the draws it holds, and whether it holds
    // them.
    TextureId overlayCache_ = 0;
    DrawList overlayCacheList_, belowOverlay_;
    bool overlayCacheValid_ = false;
    bool sceneHasOverlayRoot_ = false;  // the last drawn frame held an overlay root (shown or not)
    bool overlayTargetRefused_ = false; // the backend made no target when asked at rest
    bool lastFrameUsedOverlayCache_ = false;
    unsigned overlayCacheUpdates_ = 0;
    unsigned inputSeenAtDraw_ = 0;
    RefPtr<SceneContext> context_;
};

} // namespace engine
