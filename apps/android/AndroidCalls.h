#pragma once
// The Java calls of the platform layer: one function per static method of JNIHelper, made on the
// calling thread's JNIEnv. Each looks the method up by class path, name and signature; when the class or
// method is missing it clears the Java exception, skips the call, leaves the default result and returns
// false (the PC layer writes the one error line naming class and method). Every local reference a call
// makes is released before it returns. A Java exception thrown by the method itself is logged and
// cleared; the call then counts as made, with the default result.
#include <string>

namespace android {

inline constexpr const char* JNI_HELPER_CLASS = "com/brisklarkgames/glyphhunt/JNIHelper";
// What getOS and getCountryCode give when the call fails.
inline constexpr int DEFAULT_PLATFORM_CODE = 2;

bool androidGetOS(int& platformCode);                 // "getOS" ()I
bool androidGetCountryCode(std::string& countryCode); // "getCountryCode" ()Ljava/lang/String;
bool androidTrackEvent(const std::string& name, const std::string& params);     // "trackEvent"
bool androidTrackEventDDNA(const std::string& name, const std::string& params); // "trackEventDDNA"
bool androidEngagementWithDecisionPoint(const std::string& decisionPoint,
                                        const std::string& params); // "engagementWithDecisionPoint"
bool androidTrackCMShown();                                         // "trackCMShown"
bool androidTrackCMButtonClick(const std::string& link);            // "trackCMButtonClick"
bool androidWatchRewardVideo(const std::string& placement);         // "watchRewardVideo"
bool androidConnectFB();                                            // "connectFB"
bool androidInviteFBFriends();                                      // "inviteFBFriends"
bool androidFBShare();                                              // "shareFB"
bool androidShare();                                                // "shareEmail"
bool androidMoreApps();                                             // "moreApps"
bool androidRateApp();                                              // "onRateApp"
bool androidShowAchievements();                                     // "showAchievements"
bool androidCompleteAchievement(int achievementId);                 // "completeAchievement" (I)V
bool androidNotifyConsent(int value);                               // "notifyConsent" (I)V
bool androidRequestUserData();                                      // "requestUserData"

} // namespace android
