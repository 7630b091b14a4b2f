#pragma once
// A navigator for tests: records every scene request in order with its arguments and, unless told
// otherwise, opens a plain stand-in scene for it (named "home", "stages", "play", "stats", "terms" or
// "consent") the way the request says, so a test sees the change happen without the real scene. Made
// while an app context runs, it takes the place of the context's navigator for its lifetime and puts
// the one before it back afterwards.
#include "game/core/Navigator.h"

#include <set>
#include <string>
#include <vector>

namespace testing_support {

class RecordingNavigator : public game::Navigator {
public:
    struct Call {
        std::string request;           // the method name, e.g. "showTerms"
        std::vector<std::string> args; // every argument as text, the scene change last ("push")
        bool operator==(const Call&) const = default;
    };

    RecordingNavigator();
    ~RecordingNavigator() override;
    RecordingNavigator(const RecordingNavigator&) = delete;
    RecordingNavigator& operator=(const RecordingNavigator&) = delete;

    // False: requests are only recorded, nothing opens (and they still succeed).
    bool openStandIns = true;
    // Requests (by method name) that fail as if their scene could not be made: recorded and logged
    // like the real navigator's failures, nothing opens, the request answers false.
    std::set<std::string> failing;

    const std::vector<Call>& calls() const { return calls_; }
    // Names of the recorded requests in order.
    std::vector<std::string> requests() const;
    void clear() { calls_.clear(); }

    bool showHome(game::SceneChange change) override;
    bool showStages(const std::string& categoryName, game::SceneChange change) override;
    bool playStage(const std::string& categoryName, int stage, game::SceneChange change) override;
    bool showStatistics(game::SceneChange change) override;
    bool showTerms(bool showConsentPage, game::SceneChange change) override;

private:
    bool answer(const char* request, std::vector<std::string> args, game::SceneChange change,
                const char* standInName);

    std::vector<Call> calls_;
    game::Navigator* before_ = nullptr;
};

} // namespace testing_support
