#pragma once
// The browser's platform layer: every call goes to the host's logging port first (the analytics log
// and the countdown video stay the desktop's, so both front ends log the same session alike), and
// the calls a browser can serve use its own APIs. Share, Share on Facebook and Invite Friends offer
// the game's text and address through the Web Share API, or copy them to the clipboard with a short
// notice where sharing is not offered; a share that went through counts as an invite sent. A Facebook
// login and achievements have no browser service: a short notice says so. A rewarded video has no ad
// network in a browser: the countdown stand-in runs and grants the reward, and a notice says once
// that there is no video (refusing the reward would turn the game's extra-time offer into a dead end).
#include "game/platform/Port.h"

#include <functional>
#include <string>

namespace web {

class WebPort : public game::Port {
public:
    // The text shared with the page's own address.
    static constexpr const char* SHARE_TITLE = "Glyph Trail";
    static constexpr const char* SHARE_TEXT =
        "Find the hidden words in Glyph Trail, a word-search puzzle game.";

    // `inner` (the logging port) must outlive this one; `inviteSent` runs when an invite was shared.
    WebPort(game::Port& inner, std::function<void()> inviteSent);

    bool getOS(int& platformCode) override { return inner_.getOS(platformCode); }
    bool getCountryCode(std::string& countryCode) override { return inner_.getCountryCode(countryCode); }
    bool trackEvent(const std::string& name, const std::string& params) override {
        return inner_.trackEvent(name, params);
    }
    bool trackEventDDNA(const std::string& name, const std::string& params) override {
        return inner_.trackEventDDNA(name, params);
    }
    bool engagementWithDecisionPoint(const std::string& decisionPoint, const std::string& params) override {
        return inner_.engagementWithDecisionPoint(decisionPoint, params);
    }
    bool trackCMShown() override { return inner_.trackCMShown(); }
    bool trackCMButtonClick(const std::string& link) override { return inner_.trackCMButtonClick(link); }
    bool watchRewardVideo(const std::string& placement) override;
    bool connectFB() override;
    bool inviteFBFriends() override;
    bool shareFB() override;
    bool shareEmail() override;
    bool moreApps() override { return inner_.moreApps(); }
    bool onRateApp() override { return inner_.onRateApp(); }
    bool showAchievements() override;
    bool completeAchievement(int achievementId) override { return inner_.completeAchievement(achievementId); }
    bool notifyConsent(int value) override { return inner_.notifyConsent(value); }
    bool requestUserData() override { return inner_.requestUserData(); }

    // The page's answer to a share: true when the player shared it (not copied, not cancelled).
    void shareFinished(int request, bool shared);

private:
    void share(bool invite);

    game::Port& inner_;
    std::function<void()> inviteSent_;
    int nextRequest_ = 1;
    int inviteRequest_ = 0; // the share request that is an invite, while it is open
    bool toldNoVideo_ = false;
};

} // namespace web
