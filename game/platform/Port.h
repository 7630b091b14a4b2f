#pragma once
// The app's platform layer as the game sees it: one method per outbound call of JNIHelper. A front end
// (the JNI bridge, the desktop program, a test) gives its app context one Port. Each method returns whether
// the platform layer has that method; the defaults here return false ("not reachable"), so a port only
// overrides what it offers. The PC functions turn an unreachable method into one error log line and
// the default result. Every call is made on the engine's main thread.
#include <string>

namespace game {

class Port {
public:
    virtual ~Port() = default;

    // How a call is named in the log line of an unreachable method: the method, or what the platform
    // itself calls it (the phone's Java class and method).
    virtual std::string callName(const char* method) const { return method; }

    // "getOS": the platform code.
    virtual bool getOS(int& /*platformCode*/) { return false; }
    // "getCountryCode".
    virtual bool getCountryCode(std::string& /*countryCode*/) { return false; }
    // "trackEvent": a general analytics event; params is a JSON object text or "".
    virtual bool trackEvent(const std::string& /*name*/, const std::string& /*params*/) { return false; }
    // "trackEventDDNA": a deltaDNA event; params is a JSON object text or "".
    virtual bool trackEventDDNA(const std::string& /*name*/, const std::string& /*params*/) { return false; }
    // "engagementWithDecisionPoint": any answer comes back through handleGameParameterChanged.
    virtual bool engagementWithDecisionPoint(const std::string& /*decisionPoint*/,
                                             const std::string& /*params*/) {
        return false;
    }
    // "trackCMShown", "trackCMButtonClick".
    virtual bool trackCMShown() { return false; }
    virtual bool trackCMButtonClick(const std::string& /*link*/) { return false; }
    // "watchRewardVideo": on a video watched to the end the platform calls handleRewardVideoSucces.
    virtual bool watchRewardVideo(const std::string& /*placement*/) { return false; }
    // "connectFB": on success the platform calls handleFBConnectSuccess.
    virtual bool connectFB() { return false; }
    // "inviteFBFriends": on success the platform calls handleInviteFriendsSuccess.
    virtual bool inviteFBFriends() { return false; }
    // "shareFB", "shareEmail", "moreApps", "onRateApp", "showAchievements".
    virtual bool shareFB() { return false; }
    virtual bool shareEmail() { return false; }
    virtual bool moreApps() { return false; }
    virtual bool onRateApp() { return false; }
    virtual bool showAchievements() { return false; }
    // "completeAchievement".
    virtual bool completeAchievement(int /*achievementId*/) { return false; }
    // "notifyConsent": 1 accepted, 0 declined.
    virtual bool notifyConsent(int /*value*/) { return false; }
    // "requestUserData".
    virtual bool requestUserData() { return false; }
};

// Puts the port (not owned; null: none) in the place of the running app context's; it must outlive
// its use there. Without an app context nothing changes (one log line).
void installPort(Port* port);
// The running app context's port, or null.
Port* currentPort();

} // namespace game
