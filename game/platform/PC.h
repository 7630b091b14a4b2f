#pragma once
// The game's calls into the app's platform layer. Scenes and dialogs reach the platform only through
// these. Each does its game-side step first (noted below), then calls the installed Port; a method the
// platform lacks is skipped with one error log line and the default result. Null strings read as "".
#include <string>

namespace game {

// "getOS"; 2 when unreachable.
int PCGetPlatform();
// "getCountryCode"; "" when unreachable.
std::string PCGetCountryCode();

// General analytics event; params is a compact JSON object text or "".
void PCTrackEvent(const char* name, const char* params);
inline void PCTrackEvent(const std::string& name, const std::string& params) {
    PCTrackEvent(name.c_str(), params.c_str());
}
// deltaDNA analytics event; params is a compact JSON object text or "".
void PCTrackEventDDNA(const std::string& name, const std::string& params);
// Asks deltaDNA for an engagement at a decision point.
void PCEngagementWithDecisionPoint(const std::string& decisionPoint, const std::string& params);

// The custom message popup was shown / its button used with this link.
void PCTrackCMShown();
void PCTrackCMButtonClick(const char* link);
inline void PCTrackCMButtonClick(const std::string& link) {
    PCTrackCMButtonClick(link.c_str());
}

// Stores the placement under "reward_placement" (no flush), then asks for a rewarded video.
// Placements: "MORE_TIME_BEFORE", "MORE_TIME_AFTER".
void PCWatchRewardVideo(const std::string& placement);
// If "fb_connected" is true, writes it false and flushes at once; then starts a Facebook login.
void PCConnectFacebook();
// Stores source under "inviteTriggeredBy" (no flush), then starts a friend invitation.
// Sources: "MENU", "DEEPLINK".
void PCInviteFriends(const char* source);
inline void PCInviteFriends(const std::string& source) {
    PCInviteFriends(source.c_str());
}
void PCShareOnFacebook();
void PCShare();
void PCShowMoreApps();
// Sends the deltaDNA event "rateTheApp" (empty params), then the rate call, also when the platform
// lacks the rate call.
void PCRateApp();
void PCShowAchievements();
// Achievement ids: 2, 3, 4, 6, 7, 8, 9 (see the callers).
void PCCompleteAchievement(int achievementId);
// The ad-consent answer: 1 accepted, 0 declined.
void PCNotifyConsent(int value);
// The player asked for a copy of their data.
void PCRequestData();

} // namespace game
