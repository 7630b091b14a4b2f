#pragma once
// A platform port for tests: records every call in order with its arguments, and can make any method
// "missing" (unreachable) or give canned results. Lend it to the test's app context (TestContext), or
// make it with `true` once the context runs to put it in the place of the context's port; the
// destructor takes it out when it is still the port in use.
#include "game/platform/Port.h"

#include <set>
#include <string>
#include <vector>

namespace testing_support {

class RecordingPort : public game::Port {
public:
    struct Call {
        std::string method;            // the JNIHelper method name, e.g. "trackEventDDNA"
        std::vector<std::string> args; // every argument as text (ints in decimal)
        bool operator==(const Call&) const = default;
    };

    RecordingPort() = default;
    // Puts itself in the place of the running app context's port for the lifetime of the object.
    explicit RecordingPort(bool install);
    ~RecordingPort() override;

    // Makes a method unreachable (by its JNIHelper name) or reachable again. A missing method is still
    // recorded in missedCalls(), not in calls().
    void setMissing(const std::string& method, bool missing = true);
    void setAllMissing(bool missing);

    // Canned results.
    int platformCode = 1;
    std::string countryCode = "US";

    const std::vector<Call>& calls() const { return calls_; }
    const std::vector<Call>& missedCalls() const { return missed_; }
    // Names of the recorded calls in order.
    std::vector<std::string> methods() const;
    // Recorded calls of one method.
    std::vector<Call> callsOf(const std::string& method) const;
    void clear();

    bool getOS(int& platformCode) override;
    bool getCountryCode(std::string& countryCode) override;
    bool trackEvent(const std::string& name, const std::string& params) override;
    bool trackEventDDNA(const std::string& name, const std::string& params) override;
    bool engagementWithDecisionPoint(const std::string& decisionPoint, const std::string& params) override;
    bool trackCMShown() override;
    bool trackCMButtonClick(const std::string& link) override;
    bool watchRewardVideo(const std::string& placement) override;
    bool connectFB() override;
    bool inviteFBFriends() override;
    bool shareFB() override;
    bool shareEmail() override;
    bool moreApps() override;
    bool onRateApp() override;
    bool showAchievements() override;
    bool completeAchievement(int achievementId) override;
    bool notifyConsent(int value) override;
    bool requestUserData() override;

private:
    bool record(const char* method, std::vector<std::string> args);

    std::vector<Call> calls_;
    std::vector<Call> missed_;
    std::set<std::string> missing_;
    bool allMissing_ = false;
};

} // namespace testing_support
