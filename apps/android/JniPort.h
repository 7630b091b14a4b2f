#pragma once
// The phone's port of the platform layer: every method makes its Java call on JNIHelper through the
// android... functions and reports whether the Java method was reachable. It keeps no state: the app
// context the game runs in is given one (AppContext::Options::makePort) once the library is loaded.
#include "game/platform/Port.h"

#include <string>

namespace android {

class JniPort : public game::Port {
public:
    // "com/brisklarkgames/glyphhunt/JNIHelper.getOS": the Java class and method.
    std::string callName(const char* method) const override;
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
};

} // namespace android
