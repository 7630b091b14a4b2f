#pragma once
// Every key the game keeps in the engine's settings store, with the value a read returns when the key
// was never written. Read and write through these constants (and read/write below) so a key's name
// and default live in one place. The comment on each says who writes it and when it is flushed.
#include "engine/runtime/SettingsStore.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

namespace game::keys {

struct BoolKey {
    const char* name;
    bool defaultValue;
};
struct IntKey {
    const char* name;
    int defaultValue;
};
struct StringKey {
    const char* name;
    const char* defaultValue;
};

// Sound effects on; VGame::setSoundEnabled, deferred flush.
inline constexpr BoolKey SOUND{"sound", true};
// The guided demonstration has run; VGame::setHelped, deferred.
inline constexpr BoolKey HELPED{"helped", false};
// Number of starts; VGame::init, deferred. (VGame::getCurrentSessionCount reads it with default 1.)
inline constexpr IntKey SESSION_COUNT{"session_count", 0};
// Logged in to Facebook; flushed at once by every writer.
inline constexpr BoolKey FB_CONNECTED{"fb_connected", false};
// Reduced motion chosen by the player (the desktop's --reduced-motion); the system's own preference
// turns it on as well without being stored. Written by the front end before launch.
inline constexpr BoolKey REDUCED_MOTION{"reducedMotion", false};
// High contrast, colour-blind-safe colours chosen by the player (the desktop's --high-contrast); the
// system's prefers-contrast or forced colours turn it on as well without being stored.
inline constexpr BoolKey HIGH_CONTRAST{"highContrast", false};
// The word list in larger type, spread into the space below it (the desktop's --large-text, the
// browser page's text=large).
inline constexpr BoolKey LARGE_TEXT{"largeText", false};
// Rewarded-video offers are shown; side menu, at once.
inline constexpr BoolKey VIDEO_AD{"video_ad", true};
// "MORE_TIME_BEFORE" or "MORE_TIME_AFTER"; PCWatchRewardVideo, no flush.
inline constexpr StringKey REWARD_PLACEMENT{"reward_placement", ""};
// "MENU" or "DEEPLINK"; PCInviteFriends, no flush.
inline constexpr StringKey INVITE_TRIGGERED_BY{"inviteTriggeredBy", ""};
// Tutorials seen; at once.
inline constexpr BoolKey TUT1_SHOWN{"tut1_shown", false};
inline constexpr BoolKey TUT2_SHOWN{"tut2_shown", false};
// The terms pages are due at the next hand-over from the splash; at once.
inline constexpr BoolKey SHOW_TERMS{"show_terms", false};
// The platform asked for consent at least once; at once.
inline constexpr BoolKey CONSENT_DIALOG_SHOWN{"consent_dialog_shown", false};
// Day streak (seconds since 1970; count of days); splash scene, at once.
inline constexpr IntKey LAST_APP_OPENED_TIME{"last_app_opened_time", 0};
inline constexpr IntKey APP_OPENED_CONSECUTIVE_DAYS{"app_opened_consecutive_days", 0};
// The first-start analytics event was sent; splash scene, at once.
inline constexpr BoolKey NEW_PLAYER_EVENT_TRACKED{"newPlayerEventTracked", false};
// Remote parameters; deferred.
inline constexpr StringKey PROGRESSION_TIME_CHANGE{"progressionTimeChange", ""};
inline constexpr StringKey PROGRESSION_WORD_COUNT_CHANGE{"progressionWordCountChange", ""};
// The current custom message; deferred.
inline constexpr StringKey CM_TITLE_TEXT{"cmTitleText", ""};
inline constexpr StringKey CM_BUTTON_TEXT{"cmButtonText", ""};
inline constexpr StringKey CM_BUTTON_LINK{"cmButtonLink", ""};
inline constexpr BoolKey CM_IMAGE_LINK{"cmImageLink", false};

// The maker's data-request web site as "https://host" (an http or https address without query or
// fragment; a trailing '/' is ignored): the terms page shows <value>/license and the consent page
// <value>/ad_consent. The game never writes it; a deployment may set it in the settings file. Any
// other value is not used (one log line) and the default is.
inline constexpr StringKey DATA_REQUEST_HOST{"data_request_host", "https://brisklarkgames.com"};

// Per-category progress "<namespace>_pos": the highest stage solved; VGame::setPosition, deferred.
inline constexpr const char* POSITION_FORMAT = "%s_pos";
inline constexpr int POSITION_DEFAULT = 0;
// Progress means stages solved: 0 to this many. A value outside (a damaged or edited file) is clamped.
inline constexpr int POSITION_MAX = 25;
// "animals" -> "animals_pos".
std::string positionKey(std::string_view categoryNamespace);
// A key made by positionKey (ends with "_pos" after a namespace).
bool isPositionKey(std::string_view key);

inline bool read(const engine::SettingsStore& store, const BoolKey& key) {
    return store.getBoolForKey(key.name, key.defaultValue);
}
inline int read(const engine::SettingsStore& store, const IntKey& key) {
    return store.getIntegerForKey(key.name, key.defaultValue);
}
inline std::string read(const engine::SettingsStore& store, const StringKey& key) {
    return store.getStringForKey(key.name, key.defaultValue);
}
// Adds one to a counter, read as at least 0 and saturating at the int range, so a damaged or edited
// value never wraps to a negative count.
inline void increment(engine::SettingsStore& store, const IntKey& key) {
    const int value = std::max(read(store, key), 0);
    store.setIntegerForKey(key.name, value < std::numeric_limits<int>::max() ? value + 1 : value);
}
inline void write(engine::SettingsStore& store, const BoolKey& key, bool value) {
    store.setBoolForKey(key.name, value);
}
inline void write(engine::SettingsStore& store, const IntKey& key, int value) {
    store.setIntegerForKey(key.name, value);
}
inline void write(engine::SettingsStore& store, const StringKey& key, const std::string& value) {
    store.setStringForKey(key.name, value);
}

} // namespace game::keys
