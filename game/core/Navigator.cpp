/*
 * Keeps the current navigator as a pointer in the app services, supplies one that refuses
 * everything while none is set, and turns a SceneChange into the matching engine call. navigator()
 * looks the pointer up on each call, so a newly installed navigator takes effect at the next call,
 * while a reference a caller has kept still names the earlier one.
 */
#include "game/core/Navigator.h"

#include "engine/base/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Scene.h"
#include "game/core/AppServices.h"

#include <cstdio>

namespace game {

namespace {

constexpr const char* LOG_TAG = "Navigator";

// Answers when no navigator is installed: every request is logged and refused.
class NoNavigator final : public Navigator {
public:
    bool showHome(SceneChange) override { return refuse("the category board"); }
    bool showStages(const std::string&, SceneChange) override { return refuse("the stage selection"); }
    bool playStage(const std::string&, int, SceneChange) override { return refuse("the play scene"); }
    bool showStatistics(SceneChange) override { return refuse("the statistics"); }
    bool showTerms(bool, SceneChange) override { return refuse("the terms page"); }

private:
    static bool refuse(const char* what) {
        GT_LOGE(LOG_TAG, "no navigator installed: %s cannot be opened", what);
        return false;
    }
};

} // namespace

std::string SceneChange::describe() const {
    // "%g" drops trailing zeros, so a slide of 0.5 seconds reads "slideInFromLeft 0.5" and one of
    // 1.0 ends in "1".
    char seconds_[32];
    std::snprintf(seconds_, sizeof seconds_, "%g", seconds);
    switch (kind) {
    case Kind::Replace:
        return "replace";
    case Kind::Push:
        return "push";
    case Kind::SlideInFromLeft:
        return std::string("slideInFromLeft ") + seconds_;
    case Kind::SlideInFromRight:
        return std::string("slideInFromRight ") + seconds_;
    }
    // Reached only when kind holds none of the four values above.
    return "replace";
}

Navigator* installNavigator(Navigator* navigator) {
    AppServices* services = appServices();
    if (!services) {
        GT_LOGE(LOG_TAG, "no app context runs: the navigator is not used");
        return nullptr;
    }
    // The caller gets the previous pointer back and can reinstall it later; ownership does not
    // change hands. Null means that none was set or that no app context runs.
    Navigator* before = services->navigator;
    services->navigator = navigator;
    return before;
}

Navigator& navigator() {
    // Keeps nothing: every request it refuses is only logged.
    static NoNavigator none;
    const AppServices* services = appServices();
    return services && services->navigator ? *services->navigator : none;
}

bool changeScene(engine::Scene* scene, SceneChange change, const char* what) {
    engine::Engine* running = appEngine();
    // Covers a scene that could not be created as well as a missing engine, so callers may pass a
    // null scene.
    if (!running || !scene) {
        GT_LOGE(LOG_TAG, "%s could not be opened", what);
        return false;
    }
    // Only the two slides use change.seconds; Replace and Push ignore it.
    switch (change.kind) {
    case SceneChange::Kind::Replace:
        running->replaceScene(scene);
        break;
    case SceneChange::Kind::Push:
        running->pushScene(scene);
        break;
    case SceneChange::Kind::SlideInFromLeft:
        running->replaceScene(scene, engine::SceneTransition::slideInFromLeft(change.seconds));
        break;
    case SceneChange::Kind::SlideInFromRight:
        running->replaceScene(scene, engine::SceneTransition::slideInFromRight(change.seconds));
        break;
    }
    return true;
}

} // namespace game
