#pragma once
// The port of the platform layer on the desktop and in the browser. Every call is appended to the analytics
// log as one JSON line {"call": "PCTrackEventDDNA", "args": [...]}, written whole or not at all. A rewarded
// video plays as a short countdown overlay over the running scene and then reports success; logins, invites,
// shares, rating, more apps and achievements are logged and, where a page fits, opened in the browser. The
// country code comes from the locale.
#include "game/platform/Port.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Engine;
class Platform;
} // namespace engine

namespace host {

class LoggingPort : public game::Port {
public:
    // Seconds the simulated rewarded video lasts.
    static constexpr float REWARD_VIDEO_SECONDS = 3.0f;
    // The platform code this port reports (nothing in the game branches on it).
    static constexpr int PLATFORM_CODE = 3;

    // analyticsPath: the JSON-lines log (appended). Pages open through the engine's platform.
    LoggingPort(engine::Engine& engine, const std::string& analyticsPath);
    ~LoggingPort() override;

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

    // The country code from a locale name such as "en_GB.UTF-8" ("GB"); "" when it has none.
    static std::string countryFromLocale(const std::string& locale);
    bool rewardVideoPlaying() const { return videoPlaying_; }

    // Called with each record (without its newline) once it is in the log.
    std::function<void(const std::string&)> onRecord;

private:
    // One log line: call name and string/int arguments in order.
    void record(const char* call, const std::vector<std::string>& args, const std::vector<int>& ints = {});
    void openPage(const std::string& url);
    void startRewardVideo();

    // Appends one record whole or not at all; the first failure is logged, later ones are not.
    void appendRecord(const std::string& line);

    engine::Engine& engine_;
    int log_ = -1;
    bool needsNewline_ = false;
    bool writeFailed_ = false;
    bool videoPlaying_ = false;
};

} // namespace host
