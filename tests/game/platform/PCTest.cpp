/*
 * Checks the game's outgoing platform functions against a recording port. A table pairs simple
 * functions with the port call they must produce, and runs twice: once with the method present and
 * once with it missing, where the call is skipped and logged. The remaining tests cover results
 * with defaults, the wording of the error line, and functions that write settings first. For those
 * a port that reads the store during the call proves the order, which a check after the call could
 * not.
 */
#include "game/platform/PC.h"

#include "game/core/SettingsKeys.h"
#include "game/core/VGame.h"
#include "tests/support/HeadlessApp.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingPort.h"
#include "tests/support/TestContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testing_support::RecordingPort;
using Call = RecordingPort::Call;

// The members are built in order and destroyed in reverse. The context takes the engine and the
// port's address, so it must stay declared after both.
class PCTest : public testing::Test {
protected:
    engine::SettingsStore& store() { return app.engine().settings(); }

    testing_support::HeadlessApp app;
    RecordingPort port;
    testing_support::TestContext context{app.engine(), &port};
};

// One row of the forwarding table: the function to run and the exact port call, method and text
// arguments, it must cause.
struct ForwardCase {
    const char* label;
    std::function<void()> call;
    Call expected;
};

// Numbers are recorded as text, so achievement 6 is expected as "6". A null parameter text arrives
// as an empty string, the same as passing an empty std::string. InviteFriends passes no argument
// on, because its source goes into the settings.
std::vector<ForwardCase> forwardCases() {
    return {
        {"TrackEvent",
         [] { game::PCTrackEvent("Level Start", "{\"a\":1}"); },
         {"trackEvent", {"Level Start", "{\"a\":1}"}}},
        {"TrackEventStrings",
         [] { game::PCTrackEvent(std::string("Stats View"), std::string()); },
         {"trackEvent", {"Stats View", ""}}},
        {"TrackEventNull",
         [] { game::PCTrackEvent("Stats View", nullptr); },
         {"trackEvent", {"Stats View", ""}}},
        {"TrackEventDDNA",
         [] { game::PCTrackEventDDNA("soundToggle", ""); },
         {"trackEventDDNA", {"soundToggle", ""}}},
        {"Engagement",
         [] { game::PCEngagementWithDecisionPoint("AppLaunch", ""); },
         {"engagementWithDecisionPoint", {"AppLaunch", ""}}},
        {"CMShown", [] { game::PCTrackCMShown(); }, {"trackCMShown", {}}},
        {"CMButtonClick",
         [] { game::PCTrackCMButtonClick("gtl://stats"); },
         {"trackCMButtonClick", {"gtl://stats"}}},
        {"RewardVideo",
         [] { game::PCWatchRewardVideo("MORE_TIME_BEFORE"); },
         {"watchRewardVideo", {"MORE_TIME_BEFORE"}}},
        {"ConnectFacebook", [] { game::PCConnectFacebook(); }, {"connectFB", {}}},
        {"InviteFriends", [] { game::PCInviteFriends("MENU"); }, {"inviteFBFriends", {}}},
        {"ShareOnFacebook", [] { game::PCShareOnFacebook(); }, {"shareFB", {}}},
        {"Share", [] { game::PCShare(); }, {"shareEmail", {}}},
        {"MoreApps", [] { game::PCShowMoreApps(); }, {"moreApps", {}}},
        {"ShowAchievements", [] { game::PCShowAchievements(); }, {"showAchievements", {}}},
        {"CompleteAchievement", [] { game::PCCompleteAchievement(6); }, {"completeAchievement", {"6"}}},
        {"NotifyConsent", [] { game::PCNotifyConsent(0); }, {"notifyConsent", {"0"}}},
        {"RequestData", [] { game::PCRequestData(); }, {"requestUserData", {}}},
    };
}

class PCForwardTest : public PCTest, public testing::WithParamInterface<ForwardCase> {};

// Comparing the whole list also catches an extra call or one made twice.
TEST_P(PCForwardTest, MakesTheOnePlatformCall) {
    GetParam().call();
    EXPECT_EQ(port.calls(), std::vector<Call>{GetParam().expected});
}

// The expected call must land among the missed calls with its arguments intact, and the single
// error line must contain the method's name so that a log reader can tell which call was lost.
TEST_P(PCForwardTest, AMissingMethodIsSkippedWithOneErrorLine) {
    port.setMissing(GetParam().expected.method);
    testing_support::LogCapture log;
    GetParam().call();
    EXPECT_TRUE(port.calls().empty());
    EXPECT_EQ(port.missedCalls(), std::vector<Call>{GetParam().expected});
    ASSERT_EQ(log.errors(), 1);
    EXPECT_NE(log.lines()[0].message.find(GetParam().expected.method), std::string::npos);
}

// The label becomes part of the test name, so a new row needs a unique one made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(EveryCall, PCForwardTest, testing::ValuesIn(forwardCases()),
                         [](const testing::TestParamInfo<ForwardCase>& info) { return info.param.label; });

TEST_F(PCTest, PlatformCodeAndCountryCodeComeFromThePort) {
    port.platformCode = 1;
    port.countryCode = "DE";
    EXPECT_EQ(game::PCGetPlatform(), 1);
    EXPECT_EQ(game::PCGetCountryCode(), "DE");
    EXPECT_EQ(port.methods(), (std::vector<std::string>{"getOS", "getCountryCode"}));
}

// Callers get usable values without a reachable platform: 2 for the platform code and an empty
// country code. The error count goes from 1 to 2, so both calls log for themselves.
TEST_F(PCTest, UnreachableResultsAreTheDefaultsWithOneErrorLineEach) {
    port.setAllMissing(true);
    testing_support::LogCapture log;
    EXPECT_EQ(game::PCGetPlatform(), 2);
    EXPECT_EQ(log.errors(), 1);
    EXPECT_EQ(game::PCGetCountryCode(), "");
    EXPECT_EQ(log.errors(), 2);
}

// The same unreachable call is made through two ports. The message starts with whatever the
// installed port's callName returns, so "Helper." appears only for the second.
TEST_F(PCTest, TheUnreachableLineNamesTheCallAsThePortNamesIt) {
    // A port of its own names the method alone; the phone's names its Java class too.
    struct NamingPort : game::Port {
        std::string callName(const char* method) const override { return std::string("Helper.") + method; }
    } naming;
    port.setAllMissing(true);
    // The casts give both pointers the common type that the braced list needs.
    for (game::Port* installed : {static_cast<game::Port*>(&port), static_cast<game::Port*>(&naming)}) {
        game::installPort(installed);
        // A fresh capture per round keeps the first port's line out of the second count.
        testing_support::LogCapture log;
        game::PCGetCountryCode();
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string expected = installed == &naming
                                         ? "Helper.getCountryCode is not reachable; call skipped"
                                         : "getCountryCode is not reachable; call skipped";
        EXPECT_EQ(log.lines()[0].message, expected);
    }
    // The local port is about to be destroyed, so the fixture's port is installed again to avoid
    // leaving a dangling pointer behind.
    game::installPort(&port);
}

// No installed port behaves like a port whose methods are all missing. The five errors are one for
// the platform, one for the country, two for PCRateApp and one for the share.
TEST_F(PCTest, WithoutAPortEveryCallIsUnreachable) {
    game::installPort(nullptr);
    testing_support::LogCapture log;
    EXPECT_EQ(game::PCGetPlatform(), 2);
    EXPECT_EQ(game::PCGetCountryCode(), "");
    game::PCRateApp(); // the event and the rate call
    game::PCShare();
    EXPECT_EQ(log.errors(), 5);
}

TEST_F(PCTest, RateSendsTheEventBeforeTheRateCall) {
    game::PCRateApp();
    EXPECT_EQ(port.calls(), (std::vector<Call>{{"trackEventDDNA", {"rateTheApp", ""}}, {"onRateApp", {}}}));
}

// The two calls are independent: the event is recorded although the rate call after it cannot be
// made, and just the missing one is logged.
TEST_F(PCTest, RateSendsTheEventAlsoWhenTheRateCallIsMissing) {
    port.setMissing("onRateApp");
    testing_support::LogCapture log;
    game::PCRateApp();
    EXPECT_EQ(port.calls(), (std::vector<Call>{{"trackEventDDNA", {"rateTheApp", ""}}}));
    EXPECT_EQ(port.missedCalls(), (std::vector<Call>{{"onRateApp", {}}}));
    EXPECT_EQ(log.errors(), 1);
}

// A port that looks at the settings when the platform call arrives.
class SnoopingPort : public RecordingPort {
public:
    // The tests never pass this port to installPort, so they rely on its construction to make it
    // the one that receives the calls. The store is kept by reference and must outlive the port.
    explicit SnoopingPort(engine::SettingsStore& store) : RecordingPort(true), store_(store) {}
    // These overrides take their sample first and then hand over to the base class, so the call is
    // still recorded as usual.
    bool watchRewardVideo(const std::string& placement) override {
        seen = game::keys::read(store_, game::keys::REWARD_PLACEMENT);
        return RecordingPort::watchRewardVideo(placement);
    }
    bool connectFB() override {
        seenConnected = game::keys::read(store_, game::keys::FB_CONNECTED);
        seenDirty = store_.isDirty();
        return RecordingPort::connectFB();
    }
    bool inviteFBFriends() override {
        seen = game::keys::read(store_, game::keys::INVITE_TRIGGERED_BY);
        return RecordingPort::inviteFBFriends();
    }
    std::string seen;
    // Both start as true, the opposite of what the login test expects, so a call that never
    // arrives makes that test fail.
    bool seenConnected = true;
    bool seenDirty = true;

private:
    engine::SettingsStore& store_;
};

// The placement is already in the store when the video call arrives. A second request overwrites
// the first, so one key holds the latest placement.
TEST_F(PCTest, RewardPlacementIsStoredBeforeTheVideoAndTheLastOneWins) {
    SnoopingPort snoop(store());
    game::PCWatchRewardVideo("MORE_TIME_BEFORE");
    EXPECT_EQ(snoop.seen, "MORE_TIME_BEFORE");
    game::PCWatchRewardVideo("MORE_TIME_AFTER");
    EXPECT_EQ(snoop.seen, "MORE_TIME_AFTER");
    EXPECT_EQ(game::keys::read(store(), game::keys::REWARD_PLACEMENT), "MORE_TIME_AFTER");
    EXPECT_EQ(store().flushCount(), 0); // no flush of its own
}

// The write does not depend on the call succeeding.
TEST_F(PCTest, RewardPlacementIsStoredAlsoWhenTheVideoCallIsMissing) {
    port.setMissing("watchRewardVideo");
    game::PCWatchRewardVideo("MORE_TIME_AFTER");
    EXPECT_EQ(game::keys::read(store(), game::keys::REWARD_PLACEMENT), "MORE_TIME_AFTER");
}

// At the moment connectFB arrives the old connection must be cleared and already saved, with
// exactly one flush for it.
TEST_F(PCTest, ConnectWhileConnectedLogsOutAndFlushesBeforeTheLogin) {
    SnoopingPort snoop(store());
    game::keys::write(store(), game::keys::FB_CONNECTED, true);
    const int before = store().flushCount();
    game::PCConnectFacebook();
    EXPECT_FALSE(snoop.seenConnected);
    EXPECT_FALSE(snoop.seenDirty);
    EXPECT_EQ(store().flushCount(), before + 1);
    EXPECT_EQ(snoop.methods(), (std::vector<std::string>{"connectFB"}));
}

// Without a connection there is nothing to log out from: the key is not even created and the login
// is the sole effect.
TEST_F(PCTest, ConnectWhileLoggedOutDoesNotFlush) {
    game::PCConnectFacebook();
    EXPECT_EQ(store().flushCount(), 0);
    EXPECT_FALSE(store().hasKey("fb_connected"));
    EXPECT_EQ(port.methods(), (std::vector<std::string>{"connectFB"}));
}

// Both overloads, C string and std::string, store the source before the call. It stays unflushed
// here, unlike the logout.
TEST_F(PCTest, InviteStoresItsSourceFirstWithoutAFlush) {
    SnoopingPort snoop(store());
    game::PCInviteFriends("DEEPLINK");
    EXPECT_EQ(snoop.seen, "DEEPLINK");
    game::PCInviteFriends(std::string("MENU"));
    EXPECT_EQ(snoop.seen, "MENU");
    EXPECT_EQ(store().flushCount(), 0);
}

} // namespace
