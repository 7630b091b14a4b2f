#include "engine/scene/SceneContext.h"

#include <new>

namespace engine {

namespace {
// The context of the engine in use on this thread (see SceneContext.h).
thread_local SceneContext* currentContext = nullptr;
} // namespace

RefPtr<SceneContext> SceneContext::create(const Services& services) {
    SceneContext* made = new (std::nothrow) SceneContext(services);
    RefPtr<SceneContext> context(made);
    if (made) made->release(); // the RefPtr holds the one reference
    return context;
}

SceneContext::~SceneContext() {
    uninstall();
}

SceneContext* SceneContext::current() {
    return currentContext;
}

void SceneContext::install() {
    if (installed_) return;
    installed_ = true;
    previous_ = currentContext;
    currentContext = this;
}

void SceneContext::uninstall() {
    if (!installed_) return;
    installed_ = false;
    // Engines may go in any order: take this one out of the chain wherever it is, so that no context
    // still installed points at one that has gone.
    if (currentContext == this) {
        currentContext = previous_;
    } else {
        for (SceneContext* later = currentContext; later; later = later->previous_)
            if (later->previous_ == this) {
                later->previous_ = previous_;
                break;
            }
    }
    previous_ = nullptr;
}

void SceneContext::detach() {
    services_ = Services{};
    renderer_ = nullptr;
    contentScaleFactor_ = 1;
    visibleSize_ = Size();
    reducedMotion_ = false;
}

} // namespace engine
