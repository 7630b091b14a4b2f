#pragma once
// The one way to change scenes. Scenes, dialogs, deep links and the platform callbacks ask the installed
// navigator for the next scene instead of making it themselves, so no scene depends on another: the
// composition root (game/app) gives its app context the navigator that makes the real scenes, and tests
// give theirs one that records the requests. With none installed a request logs one line and changes nothing.
#include <string>

namespace engine {
class Scene;
} // namespace engine

namespace game {

// How the new scene takes the running one's place.
struct SceneChange {
    enum class Kind { Replace, Push, SlideInFromLeft, SlideInFromRight };
    Kind kind = Kind::Replace;
    float seconds = 0; // length of a slide

    // Replaces the running scene at the next frame, without a transition.
    static SceneChange replace() { return {}; }
    // Puts the new scene over the running one, which stays underneath.
    static SceneChange push() { return {Kind::Push, 0}; }
    static SceneChange slideInFromLeft(float seconds) { return {Kind::SlideInFromLeft, seconds}; }
    static SceneChange slideInFromRight(float seconds) { return {Kind::SlideInFromRight, seconds}; }

    // "replace", "push", "slideInFromLeft 0.2", "slideInFromRight 0.2" (for logs and tests).
    std::string describe() const;
    bool operator==(const SceneChange&) const = default;
};

class Navigator {
public:
    virtual ~Navigator() = default;

    // Each request makes the scene and hands it to the running engine the way `change` says. False,
    // changing nothing, when the scene cannot be made or no engine runs.

    // The category board.
    virtual bool showHome(SceneChange change) = 0;
    // The stage selection of one category.
    virtual bool showStages(const std::string& categoryName, SceneChange change) = 0;
    // The play scene of one stage (1-based) of one category.
    virtual bool playStage(const std::string& categoryName, int stage, SceneChange change) = 0;
    // The statistics.
    virtual bool showStatistics(SceneChange change) = 0;
    // The terms page; with `showConsentPage` straight to the advertising-consent page.
    virtual bool showTerms(bool showConsentPage, SceneChange change) = 0;
};

// Puts the navigator every request of the running app context goes to (not owned; null: none) in the
// place of the one it had, which it returns so that a test can put it back. Without an app context
// nothing changes: one log line, and null.
Navigator* installNavigator(Navigator* navigator);
// The running app context's navigator, or one that logs each request and refuses it.
Navigator& navigator();

// Hands `scene` to the running engine the way `change` says. False (with one log line naming `what`)
// without a scene or an engine.
bool changeScene(engine::Scene* scene, SceneChange change, const char* what);

} // namespace game
