/*
 * Turns each scene request into a record and then, depending on two settings, into a failed
 * change, no change or a change to an empty named scene. The request methods only convert their
 * arguments to text and pass them to one shared helper, which decides the result.
 */
#include "tests/support/RecordingNavigator.h"

#include "engine/scene/Scene.h"

namespace testing_support {

RecordingNavigator::RecordingNavigator() : before_(game::installNavigator(this)) {}

// Puts the earlier navigator back only while this one is still installed, so a navigator installed
// later is left in place.
RecordingNavigator::~RecordingNavigator() {
    if (&game::navigator() == this) game::installNavigator(before_);
}

std::vector<std::string> RecordingNavigator::requests() const {
    std::vector<std::string> names;
    for (const Call& call : calls_)
        names.push_back(call.request);
    return names;
}

bool RecordingNavigator::answer(const char* request, std::vector<std::string> args, game::SceneChange change,
                                const char* standInName) {
    // The change goes last, after the request's own arguments: a pushed stage 3 of "Animals" is
    // recorded as "Animals", "3", "push".
    args.push_back(change.describe());
    calls_.push_back({request, std::move(args)});
    if (failing.count(request)) return game::changeScene(nullptr, change, standInName);
    if (!openStandIns) return true;
    engine::Scene* standIn = engine::Scene::create();
    if (standIn) standIn->setName(standInName);
    return game::changeScene(standIn, change, standInName);
}

bool RecordingNavigator::showHome(game::SceneChange change) {
    return answer("showHome", {}, change, "home");
}

bool RecordingNavigator::showStages(const std::string& categoryName, game::SceneChange change) {
    return answer("showStages", {categoryName}, change, "stages");
}

bool RecordingNavigator::playStage(const std::string& categoryName, int stage, game::SceneChange change) {
    return answer("playStage", {categoryName, std::to_string(stage)}, change, "play");
}

bool RecordingNavigator::showStatistics(game::SceneChange change) {
    return answer("showStatistics", {}, change, "stats");
}

bool RecordingNavigator::showTerms(bool showConsentPage, game::SceneChange change) {
    return answer("showTerms", {showConsentPage ? "true" : "false"}, change,
                  showConsentPage ? "consent" : "terms");
}

} // namespace testing_support
