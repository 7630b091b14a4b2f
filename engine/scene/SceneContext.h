#pragma once
// What nodes, textures and the scene's caches need from the engine that runs them: its scheduler,
// action manager, event dispatcher, texture / sprite-frame / font caches, file lookup, renderer and
// embedded web views, and the view's content scale factor, visible size and reduced motion. The
// runtime's Engine makes one, fills it and owns it; this floor never names the Engine.
//
// A node or texture keeps the context that was current when it was made (a node without one takes
// its parent's when it is added), so Sprite::create("file") finds its texture cache before it is in
// any scene, and every later call (runAction, schedule, the destructor's clean-up) goes to the same
// engine. current() is the context of the engine in use on this thread (the one made last on it and
// not yet gone), read only when a node or texture is made; each thread has its own, so engines on two
// threads never hand their nodes each other's services. When its engine goes the context is emptied:
// whatever outlives the engine finds no services, as if it had been made without one.
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"

namespace engine {

class ActionManager;
class BMFontCache;
class EventDispatcher;
class FileUtils;
class FreeTypeCache;
class Renderer;
class Scheduler;
class SpriteFrameCache;
class TextureCache;
class WebViewHost;

class SceneContext : public Ref {
public:
    // The engine's services lent to its nodes; any may be null.
    struct Services {
        Scheduler* scheduler = nullptr;
        ActionManager* actionManager = nullptr;
        EventDispatcher* eventDispatcher = nullptr;
        TextureCache* textureCache = nullptr;
        SpriteFrameCache* spriteFrameCache = nullptr;
        BMFontCache* bmFontCache = nullptr;
        FreeTypeCache* freeTypeCache = nullptr;
        FileUtils* fileUtils = nullptr;
        WebViewHost* webViews = nullptr; // declared in engine/ui (WebViewHost.h)
    };

    // A context with these services, not yet current.
    static RefPtr<SceneContext> create(const Services& services);
    // The context of the engine made last on this thread and not yet gone, or null (see the file
    // comment).
    static SceneContext* current();
    // Makes this the current context of the calling thread; the one current before comes back when this
    // one is uninstalled. Contexts may be uninstalled in any order: current() is always the one
    // installed last of those still installed. A context is installed and uninstalled on one thread.
    void install();
    void uninstall();
    // Empties the services (the renderer too) and puts the view's values back to those of no engine:
    // called by the engine as it goes.
    void detach();

    Scheduler* scheduler() const { return services_.scheduler; }
    ActionManager* actionManager() const { return services_.actionManager; }
    EventDispatcher* eventDispatcher() const { return services_.eventDispatcher; }
    TextureCache* textureCache() const { return services_.textureCache; }
    SpriteFrameCache* spriteFrameCache() const { return services_.spriteFrameCache; }
    BMFontCache* bmFontCache() const { return services_.bmFontCache; }
    FreeTypeCache* freeTypeCache() const { return services_.freeTypeCache; }
    FileUtils* fileUtils() const { return services_.fileUtils; }
    WebViewHost* webViews() const { return services_.webViews; }
    void setWebViews(WebViewHost* webViews) { services_.webViews = webViews; }
    // The backend textures are made in and destroyed from (not owned; null: nothing drawn).
    Renderer* renderer() const { return renderer_; }
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }

    // Pixels per point of the art in use, as set.
    float contentScaleFactor() const { return contentScaleFactor_; }
    void setContentScaleFactor(float factor) { contentScaleFactor_ = factor; }
    // The factor sizes in points are computed with: 1 without a context or for a factor of 0 or less.
    static float scaleFactorOf(const SceneContext* context) {
        return context && context->contentScaleFactor_ > 0 ? context->contentScaleFactor_ : 1.0f;
    }
    // The design area on screen, in points: a new scene or layer covers it.
    Size visibleSize() const { return visibleSize_; }
    void setVisibleSize(const Size& size) { visibleSize_ = size; }
    // Motion actions jump to their end and loops hold still (see ActionInterval::isMotion).
    bool isReducedMotion() const { return reducedMotion_; }
    void setReducedMotion(bool reduced) { reducedMotion_ = reduced; }

    // Something a node of this engine draws changed since the engine last drew a frame (set by the
    // nodes, read and cleared by the engine; a new context starts changed).
    void markSceneChanged() { sceneChanged_ = true; }
    bool isSceneChanged() const { return sceneChanged_; }
    void clearSceneChanged() { sceneChanged_ = false; }

protected:
    explicit SceneContext(const Services& services) : services_(services) {}
    ~SceneContext() override;

private:
    Services services_;
    Renderer* renderer_ = nullptr;
    float contentScaleFactor_ = 1;
    Size visibleSize_;
    bool reducedMotion_ = false;
    bool sceneChanged_ = true;
    bool installed_ = false;
    SceneContext* previous_ = nullptr;
};

} // namespace engine
