/*
 * Stands in for the platform by noting calls instead of carrying them out. Every port method goes
 * through one recording helper, which files the call as made or missed and returns whether the
 * method counts as reachable. That result is what the caller of the port sees, and the two getters
 * also use it to decide whether to hand out their canned value.
 */
#include "tests/support/RecordingPort.h"

namespace testing_support {

RecordingPort::RecordingPort(bool install) {
    if (install) game::installPort(this);
}

// Leaves no port installed rather than bringing back an earlier one; a different port installed
// since then is not touched.
RecordingPort::~RecordingPort() {
    if (game::currentPort() == this) game::installPort(nullptr);
}

// The name has to equal the text the method passes to record(); any other name is accepted and has
// no effect.
void RecordingPort::setMissing(const std::string& method, bool missing) {
    if (missing)
        missing_.insert(method);
    else
        missing_.erase(method);
}

// Passing false also forgets methods made missing one by one. Passing true keeps them, and until
// it is undone, making a single method reachable changes nothing.
void RecordingPort::setAllMissing(bool missing) {
    allMissing_ = missing;
    if (!missing) missing_.clear();
}

std::vector<std::string> RecordingPort::methods() const {
    std::vector<std::string> names;
    for (const Call& call : calls_)
        names.push_back(call.method);
    return names;
}

// Returns copies, so the result stays valid after clear(), unlike the reference calls() gives.
std::vector<RecordingPort::Call> RecordingPort::callsOf(const std::string& method) const {
    std::vector<Call> matching;
    for (const Call& call : calls_)
        if (call.method == method) matching.push_back(call);
    return matching;
}

// Only the records go; missing methods stay missing and the canned results keep their values.
void RecordingPort::clear() {
    calls_.clear();
    missed_.clear();
}

bool RecordingPort::record(const char* method, std::vector<std::string> args) {
    Call call{method, std::move(args)};
    // Looks up call.method before the call is moved into either list. With "shareFB" missing,
    // shareFB() lands in missed_ and returns false, while shareEmail() still lands in calls_.
    if (allMissing_ || missing_.count(call.method)) {
        missed_.push_back(std::move(call));
        return false;
    }
    calls_.push_back(std::move(call));
    return true;
}

// When the method is missing, the caller's variable is left untouched.
bool RecordingPort::getOS(int& code) {
    if (!record("getOS", {})) return false;
    code = platformCode;
    return true;
}

bool RecordingPort::getCountryCode(std::string& code) {
    if (!record("getCountryCode", {})) return false;
    code = countryCode;
    return true;
}

// Without a canned result to fill in, the answer is simply whether the call was recorded as
// reachable.
bool RecordingPort::trackEvent(const std::string& name, const std::string& params) {
    return record("trackEvent", {name, params});
}
bool RecordingPort::trackEventDDNA(const std::string& name, const std::string& params) {
    return record("trackEventDDNA", {name, params});
}
bool RecordingPort::engagementWithDecisionPoint(const std::string& decisionPoint, const std::string& params) {
    return record("engagementWithDecisionPoint", {decisionPoint, params});
}
bool RecordingPort::trackCMShown() {
    return record("trackCMShown", {});
}
bool RecordingPort::trackCMButtonClick(const std::string& link) {
    return record("trackCMButtonClick", {link});
}
bool RecordingPort::watchRewardVideo(const std::string& placement) {
    return record("watchRewardVideo", {placement});
}
bool RecordingPort::connectFB() {
    return record("connectFB", {});
}
bool RecordingPort::inviteFBFriends() {
    return record("inviteFBFriends", {});
}
bool RecordingPort::shareFB() {
    return record("shareFB", {});
}
bool RecordingPort::shareEmail() {
    return record("shareEmail", {});
}
bool RecordingPort::moreApps() {
    return record("moreApps", {});
}
bool RecordingPort::onRateApp() {
    return record("onRateApp", {});
}
bool RecordingPort::showAchievements() {
    return record("showAchievements", {});
}
bool RecordingPort::completeAchievement(int achievementId) {
    return record("completeAchievement", {std::to_string(achievementId)});
}
bool RecordingPort::notifyConsent(int value) {
    return record("notifyConsent", {std::to_string(value)});
}
bool RecordingPort::requestUserData() {
    return record("requestUserData", {});
}

} // namespace testing_support
