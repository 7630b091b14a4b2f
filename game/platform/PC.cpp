/*
 * Forwards the game's requests to the platform through the port held by the running app context.
 * Each request goes through callPort, which looks the port up again every time, so installing or
 * removing one takes effect with the next call. A request that fails is logged and dropped without
 * a retry, and the two getters then return a fallback. Where a request also changes a setting, the
 * setting is written first, so a callback that arrives during the port call already finds it.
 */
#include "game/platform/PC.h"

#include "engine/base/Log.h"
#include "engine/runtime/Engine.h"
#include "game/core/SettingsKeys.h"
#include "game/core/VGame.h"
#include "game/platform/Port.h"

namespace game {

namespace {

constexpr const char* LOG_TAG = "PC";
// What PCGetPlatform answers when the port gives no code.
constexpr int DEFAULT_PLATFORM_CODE = 2;

// Null becomes "", since a std::string must not be built from a null pointer.
std::string text(const char* value) {
    return value ? std::string(value) : std::string();
}

// Calls the port; a missing port or method is one error line and false.
template <class Call> bool callPort(const char* method, Call&& call) {
    Port* port = currentPort();
    // A port method that returns false is treated like a missing port. The name passed in serves
    // only the log line; the lambda decides what is called.
    if (port && call(*port)) return true;
    GT_LOGE(LOG_TAG, "%s is not reachable; call skipped", port ? port->callName(method).c_str() : method);
    return false;
}

// Null while no engine runs; callers then skip the settings step but still make their port call.
engine::SettingsStore* settings() {
    engine::Engine* running = appEngine();
    return running ? &running->settings() : nullptr;
}

// Writers that flush at once go through VGame so a pending deferred flush is folded in.
void flushSettingsNow() {
    // Asked first because getInstance() would create the game context just to flush it.
    if (VGame::hasInstance()) {
        VGame::getInstance()->flushNow();
    } else if (engine::SettingsStore* store = settings()) {
        store->flush();
    }
}

} // namespace

// The pointer is kept as it is and never deleted here, so the port must outlive its installation.
// Null uninstalls it, and does so silently when no context runs.
void installPort(Port* port) {
    if (AppServices* services = appServices())
        services->port = port;
    else if (port)
        GT_LOGE(LOG_TAG, "no app context runs: the port is not used");
}

Port* currentPort() {
    const AppServices* services = appServices();
    return services ? services->port : nullptr;
}

int PCGetPlatform() {
    int platformCode = DEFAULT_PLATFORM_CODE;
    // The port may have changed the variable before failing: if it writes 5 and returns false, the
    // result is still 2.
    if (!callPort("getOS", [&](Port& port) { return port.getOS(platformCode); }))
        platformCode = DEFAULT_PLATFORM_CODE;
    return platformCode;
}

std::string PCGetCountryCode() {
    std::string countryCode;
    // Drops anything a failed call left behind, so a failure reads as "".
    if (!callPort("getCountryCode", [&](Port& port) { return port.getCountryCode(countryCode); }))
        countryCode.clear();
    return countryCode;
}

void PCTrackEvent(const char* name, const char* params) {
    callPort("trackEvent", [&](Port& port) { return port.trackEvent(text(name), text(params)); });
}

void PCTrackEventDDNA(const std::string& name, const std::string& params) {
    callPort("trackEventDDNA", [&](Port& port) { return port.trackEventDDNA(name, params); });
}

void PCEngagementWithDecisionPoint(const std::string& decisionPoint, const std::string& params) {
    callPort("engagementWithDecisionPoint",
             [&](Port& port) { return port.engagementWithDecisionPoint(decisionPoint, params); });
}

void PCTrackCMShown() {
    callPort("trackCMShown", [](Port& port) { return port.trackCMShown(); });
}

void PCTrackCMButtonClick(const char* link) {
    callPort("trackCMButtonClick", [&](Port& port) { return port.trackCMButtonClick(text(link)); });
}

void PCWatchRewardVideo(const std::string& placement) {
    // Read back by the reward handler; the last request wins even if its video never finished.
    if (engine::SettingsStore* store = settings()) keys::write(*store, keys::REWARD_PLACEMENT, placement);
    callPort("watchRewardVideo", [&](Port& port) { return port.watchRewardVideo(placement); });
}

void PCConnectFacebook() {
    // A new login starts logged out, so a failed login leaves the player logged out in the game's view.
    engine::SettingsStore* store = settings();
    // Only a stored true is cleared and flushed. This has to precede the port call:
    // handleFBConnectSuccess writes true, and clearing afterwards could undo a login that had just
    // succeeded.
    if (store && keys::read(*store, keys::FB_CONNECTED)) {
        keys::write(*store, keys::FB_CONNECTED, false);
        flushSettingsNow();
    }
    callPort("connectFB", [](Port& port) { return port.connectFB(); });
}

// The source is stored because the success callback carries none; handleInviteFriendsSuccess reads
// it back for its event. A null source is stored as "".
void PCInviteFriends(const char* source) {
    if (engine::SettingsStore* store = settings())
        keys::write(*store, keys::INVITE_TRIGGERED_BY, text(source));
    callPort("inviteFBFriends", [](Port& port) { return port.inviteFBFriends(); });
}

void PCShareOnFacebook() {
    callPort("shareFB", [](Port& port) { return port.shareFB(); });
}

void PCShare() {
    callPort("shareEmail", [](Port& port) { return port.shareEmail(); });
}

void PCShowMoreApps() {
    callPort("moreApps", [](Port& port) { return port.moreApps(); });
}

void PCRateApp() {
    // Sent before the rate call, so the event is tried even when that call fails.
    PCTrackEventDDNA("rateTheApp", "");
    callPort("onRateApp", [](Port& port) { return port.onRateApp(); });
}

void PCShowAchievements() {
    callPort("showAchievements", [](Port& port) { return port.showAchievements(); });
}

void PCCompleteAchievement(int achievementId) {
    callPort("completeAchievement", [&](Port& port) { return port.completeAchievement(achievementId); });
}

void PCNotifyConsent(int value) {
    callPort("notifyConsent", [&](Port& port) { return port.notifyConsent(value); });
}

void PCRequestData() {
    callPort("requestUserData", [](Port& port) { return port.requestUserData(); });
}

} // namespace game
