/*
 * Forwards each Java call to one free function in AndroidCalls and passes its bool straight back,
 * adding no checks or logging. False therefore means the class, the method or the thread's JNIEnv
 * could not be found; true does not promise that the Java method ran without an exception.
 */
#include "apps/android/JniPort.h"

#include "apps/android/AndroidCalls.h"

namespace android {

// Joins the parts without checking that such a method exists; method must not be null.
std::string JniPort::callName(const char* method) const {
    return std::string(JNI_HELPER_CLASS) + "." + method;
}

bool JniPort::getOS(int& platformCode) {
    return androidGetOS(platformCode);
}

bool JniPort::getCountryCode(std::string& countryCode) {
    return androidGetCountryCode(countryCode);
}

bool JniPort::trackEvent(const std::string& name, const std::string& params) {
    return androidTrackEvent(name, params);
}

bool JniPort::trackEventDDNA(const std::string& name, const std::string& params) {
    return androidTrackEventDDNA(name, params);
}

bool JniPort::engagementWithDecisionPoint(const std::string& decisionPoint, const std::string& params) {
    return androidEngagementWithDecisionPoint(decisionPoint, params);
}

bool JniPort::trackCMShown() {
    return androidTrackCMShown();
}

bool JniPort::trackCMButtonClick(const std::string& link) {
    return androidTrackCMButtonClick(link);
}

bool JniPort::watchRewardVideo(const std::string& placement) {
    return androidWatchRewardVideo(placement);
}

bool JniPort::connectFB() {
    return androidConnectFB();
}

bool JniPort::inviteFBFriends() {
    return androidInviteFBFriends();
}

// The free function has the words the other way round; the Java method called is shareFB.
bool JniPort::shareFB() {
    return androidFBShare();
}

// Reaches the Java method shareEmail, although the free function is just androidShare.
bool JniPort::shareEmail() {
    return androidShare();
}

bool JniPort::moreApps() {
    return androidMoreApps();
}

bool JniPort::onRateApp() {
    return androidRateApp();
}

bool JniPort::showAchievements() {
    return androidShowAchievements();
}

bool JniPort::completeAchievement(int achievementId) {
    return androidCompleteAchievement(achievementId);
}

bool JniPort::notifyConsent(int value) {
    return androidNotifyConsent(value);
}

bool JniPort::requestUserData() {
    return androidRequestUserData();
}

} // namespace android
