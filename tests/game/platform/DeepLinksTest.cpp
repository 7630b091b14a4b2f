/*
 * Tests deep links at two levels. The table cases call game::matchDeepLink alone and compare the
 * action it returns. The fixture tests pass a link to game::handleDDNADeepLink and look at what
 * comes out: a scene request on the navigator, calls on the recording port, or values in the
 * settings store. Flush counts are compared with a count taken just before the link, because
 * starting the fixture already flushes.
 */
#include "game/platform/DeepLinks.h"

#include "game/core/SettingsKeys.h"
#include "tests/game/platform/PlatformFixture.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

using game::DeepLinkAction;
using platform_tests::PlatformFixture;
using Call = testing_support::RecordingPort::Call;
namespace keys = game::keys;

struct MatchCase {
    const char* link;
    DeepLinkAction action;
};

class DeepLinkMatchTest : public testing::TestWithParam<MatchCase> {};

TEST_P(DeepLinkMatchTest, FirstRowContainedInTheLinkDecides) {
    EXPECT_EQ(game::matchDeepLink(GetParam().link), GetParam().action);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeepLinkMatchTest,
    testing::Values(
        MatchCase{"gtl://stats", DeepLinkAction::Stats},
        MatchCase{"open gtl://stats now", DeepLinkAction::Stats},
        MatchCase{"gtl://ratetheapp", DeepLinkAction::RateTheApp},
        MatchCase{"gtl://share", DeepLinkAction::Share},
        MatchCase{"gtl://sharewithfriends", DeepLinkAction::Share},
        MatchCase{"gtl://login", DeepLinkAction::Login},
        MatchCase{"gtl://invitefriends", DeepLinkAction::InviteFriends},
        // Order: stats before rate before share before login before
        // invite.
        MatchCase{"gtl://ratetheapp?then=gtl://stats", DeepLinkAction::Stats},
        MatchCase{"gtl://share gtl://ratetheapp", DeepLinkAction::RateTheApp},
        MatchCase{"gtl://share?next=gtl://stats", DeepLinkAction::Stats},
        MatchCase{"gtl://invitefriends&gtl://login", DeepLinkAction::Login},
        MatchCase{"gtl://login gtl://share", DeepLinkAction::Share},
        MatchCase{"gtl://", DeepLinkAction::None}, MatchCase{"gtl://nothing", DeepLinkAction::None},
        MatchCase{"GTL://STATS", DeepLinkAction::None}, MatchCase{"gtl:/stats", DeepLinkAction::None},
        MatchCase{"https://example.com", DeepLinkAction::None}, MatchCase{"", DeepLinkAction::None}),
    [](const auto& info) { return testing_support::indexedName(info.index, info.param.link); });

using DeepLinksTest = PlatformFixture;

TEST_F(DeepLinksTest, StatsReplacesTheSceneSlidingInFromTheRight) {
    game::handleDDNADeepLink("gtl://stats");
    EXPECT_EQ(navigator.calls(), (Calls{{"showStatistics", {"slideInFromRight 0.2"}}}));
    app.step();
    EXPECT_TRUE(app.engine().isInTransition());
    // From the right: the statistics start right of the screen and move left to the origin.
    engine::Scene* incoming = app.engine().getRunningScene();
    // ASSERT stops the test here, since the lines below dereference the scene.
    ASSERT_NE(incoming, nullptr);
    const float width = app.engine().getVisibleSize().width;
    const float early = incoming->getPositionX();
    EXPECT_GT(early, width / 2);
    app.advance(0.1f);
    EXPECT_GT(incoming->getPositionX(), 0);
    EXPECT_LT(incoming->getPositionX(), early);
    // Together with the 0.1 before it this passes the 0.2 slide, so the transition must be over.
    app.advance(0.2f);
    EXPECT_FALSE(app.engine().isInTransition());
    EXPECT_EQ(incoming->getPositionX(), 0);
    EXPECT_EQ(runningSceneName(), "stats");
    // A depth of 1 shows that home was replaced; a push would leave 2.
    EXPECT_EQ(app.engine().sceneStackSize(), 1u);
}

TEST_F(DeepLinksTest, RateSendsTheEventThenTheRateCall) {
    game::handleDDNADeepLink("gtl://ratetheapp");
    EXPECT_EQ(port.calls(), (std::vector<Call>{{"trackEventDDNA", {"rateTheApp", ""}}, {"onRateApp", {}}}));
}

// The trailing "/extra" does not matter, because the row's text only has to be contained.
TEST_F(DeepLinksTest, ShareMakesTheShareCall) {
    game::handleDDNADeepLink("gtl://share/extra");
    EXPECT_EQ(port.calls(), (std::vector<Call>{{"shareEmail", {}}}));
}

// The single extra flush belongs to the logout: the connected flag is cleared and saved before the
// one connectFB call.
TEST_F(DeepLinksTest, LoginLogsOutFirstWhenConnected) {
    keys::write(store(), keys::FB_CONNECTED, true);
    const int before = store().flushCount();
    game::handleDDNADeepLink("gtl://login");
    EXPECT_FALSE(vgame().isFBConnected());
    EXPECT_EQ(store().flushCount(), before + 1);
    EXPECT_EQ(port.calls(), (std::vector<Call>{{"connectFB", {}}}));
}

TEST_F(DeepLinksTest, InviteStartsAnInvitationFromTheDeepLink) {
    game::handleDDNADeepLink("gtl://invitefriends");
    EXPECT_EQ(keys::read(store(), keys::INVITE_TRIGGERED_BY), "DEEPLINK");
    EXPECT_EQ(port.calls(), (std::vector<Call>{{"inviteFBFriends", {}}}));
}

// Time is advanced past the deferred flush delay, so a flush that was merely scheduled would also
// change the count. A null link is ignored like an unknown one.
TEST_F(DeepLinksTest, ALinkMatchingNothingDoesNothing) {
    const int before = store().flushCount();
    game::handleDDNADeepLink("gtl://unknown");
    game::handleDDNADeepLink(nullptr);
    app.advance(2.5f);
    EXPECT_TRUE(port.calls().empty());
    EXPECT_TRUE(navigator.calls().empty());
    EXPECT_EQ(runningSceneName(), "home");
    EXPECT_EQ(store().flushCount(), before);
}

} // namespace
