/*
 * Calls the game's platform callbacks directly, as the platform side would, and checks their
 * effects through the shared fixture. Results show up as custom events heard by the fixture's
 * listener, calls on the recording port, message boxes, scene requests, or settings values and
 * flush counts. The consent tests depend on the game-loaded flag, which decides whether the terms
 * page opens at once or stays pending. The last tests need no engine and check the JSON text built
 * for analytics events.
 */
#include "game/platform/Handlers.h"

#include "game/core/SettingsKeys.h"
#include "game/platform/AnalyticsParams.h"
#include "tests/game/platform/PlatformFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using platform_tests::PlatformFixture;
using Call = testing_support::RecordingPort::Call;
namespace keys = game::keys;

using HandlersTest = PlatformFixture;

TEST_F(HandlersTest, RewardVideoSuccessPostsItsEvent) {
    game::handleRewardVideoSucces();
    EXPECT_EQ(events, std::vector<std::string>{"EVENT_REWARD_VIDEO_SUCCESS"});
    EXPECT_TRUE(port.calls().empty());
}

// Listeners of the event may read the connected state at once, so it has to be set and on disk
// before the event is posted. The second listener samples both at the moment the event is heard.
TEST_F(HandlersTest, FacebookSuccessIsStoredAndFlushedBeforeTheEvent) {
    // Both flags start at the opposite of what is expected, so the test also fails if the listener
    // never runs.
    bool connectedWhenHeard = false;
    bool dirtyWhenHeard = true;
    engine::Node* node = engine::Node::create();
    home->addChild(node);
    game::events::addCustomEventListener(node, [&](const std::string& name) {
        if (name != game::events::EVENT_FB_CONNECTED) return;
        connectedWhenHeard = vgame().isFBConnected();
        dirtyWhenHeard = store().isDirty();
    });
    const int before = store().flushCount();

    game::handleFBConnectSuccess();
    EXPECT_TRUE(connectedWhenHeard);
    EXPECT_FALSE(dirtyWhenHeard);
    EXPECT_EQ(store().flushCount(), before + 1);
    EXPECT_EQ(events, std::vector<std::string>{"EVENT_FB_CONNECTED"});
}

struct InviteCase {
    const char* stored; // null: never stored
    const char* params;
};

class InviteSuccessTest : public PlatformFixture, public testing::WithParamInterface<InviteCase> {};

// With nothing stored the event is still sent, carrying an empty source. A null case value skips
// the write, which keeps the key missing instead of storing "".
TEST_P(InviteSuccessTest, SendsTheStoredSource) {
    if (GetParam().stored) keys::write(store(), keys::INVITE_TRIGGERED_BY, GetParam().stored);
    game::handleInviteFriendsSuccess();
    EXPECT_EQ(port.calls(), (std::vector<Call>{{"trackEventDDNA", {"facebookInvite", GetParam().params}}}));
}

INSTANTIATE_TEST_SUITE_P(Sources, InviteSuccessTest,
                         testing::Values(InviteCase{nullptr, R"({"inviteTriggeredBy":""})"},
                                         InviteCase{"MENU", R"({"inviteTriggeredBy":"MENU"})"},
                                         InviteCase{"DEEPLINK", R"({"inviteTriggeredBy":"DEEPLINK"})"},
                                         // A damaged store value is escaped, so the text stays one object.
                                         InviteCase{"a\"b\\c\n", R"({"inviteTriggeredBy":"a\"b\\c\n"})"}),
                         [](const auto& info) {
                             // The null case needs a text of its own, because the name is built
                             // from a string.
                             return testing_support::indexedName(
                                 info.index, info.param.stored ? info.param.stored : "never stored");
                         });

// The game-loaded flag is not set here, so the handler saves both consent flags with one immediate
// flush, marks the prompt as pending and opens nothing. Advancing time confirms that no scene
// follows later.
TEST_F(HandlersTest, ConsentDuringTheSplashIsLeftToTheHandOver) {
    const int before = store().flushCount();
    game::handlePromptConsent();
    EXPECT_TRUE(keys::read(store(), keys::SHOW_TERMS));
    EXPECT_TRUE(keys::read(store(), keys::CONSENT_DIALOG_SHOWN));
    EXPECT_EQ(store().flushCount(), before + 1);
    EXPECT_FALSE(store().isDirty());
    EXPECT_EQ(vgame().getConsentPromptPending(), 1);
    EXPECT_TRUE(navigator.calls().empty());
    app.advance(0.5f);
    EXPECT_EQ(runningSceneName(), "home");
    EXPECT_EQ(app.engine().sceneStackSize(), 1u);
}

// With the game loaded the terms page is pushed at once and nothing stays pending.
TEST_F(HandlersTest, ConsentAfterTheBoardWasReachedPushesTheTermsPage) {
    vgame().setGameLoaded(1);
    game::handlePromptConsent();
    EXPECT_EQ(navigator.calls(), (Calls{{"showTerms", {"false", "push"}}}));
    EXPECT_EQ(vgame().getConsentPromptPending(), 0);
    EXPECT_TRUE(keys::read(store(), keys::SHOW_TERMS));
    app.advance(0.5f);
    EXPECT_EQ(runningSceneName(), "terms");
    EXPECT_EQ(app.engine().sceneStackSize(), 2u); // the board stays underneath
}

// The navigator is told to fail showTerms. The failure costs one error line, while the stored
// SHOW_TERMS flag survives and the running scene is untouched.
TEST_F(HandlersTest, ConsentWithoutATermsSceneLogsAndKeepsTheScene) {
    vgame().setGameLoaded(1);
    navigator.failing.insert("showTerms");
    testing_support::LogCapture log;
    game::handlePromptConsent();
    EXPECT_EQ(log.errors(), 1);
    EXPECT_TRUE(keys::read(store(), keys::SHOW_TERMS));
    app.advance(0.5f);
    EXPECT_EQ(runningSceneName(), "home");
}

TEST_F(HandlersTest, TextMessageShowsTheMessageBox) {
    game::handleDDNATextMessage("News", "Hello there");
    ASSERT_EQ(app.messageBoxes().size(), 1u);
    EXPECT_EQ(app.messageBoxes()[0].message, "Hello there");
    EXPECT_EQ(app.messageBoxes()[0].title, "News");
    // Null texts still open a box, with an empty message.
    game::handleDDNATextMessage(nullptr, nullptr);
    ASSERT_EQ(app.messageBoxes().size(), 2u);
    EXPECT_EQ(app.messageBoxes()[1].message, "");
}

// The title ends in the three-byte form of a lone surrogate (U+DC00), the message in the first two
// bytes of a three-byte character. Each broken sequence becomes a single U+FFFD (EF BF BD), and
// both repairs together write one log line.
TEST_F(HandlersTest, ATextMessageThatIsNotUtf8IsShownWithReplacementCharacters) {
    testing_support::LogCapture log;
    game::handleDDNATextMessage("News \xED\xB0\x80", "cut \xE2\x82");
    ASSERT_EQ(app.messageBoxes().size(), 1u);
    EXPECT_EQ(app.messageBoxes()[0].title, "News \xEF\xBF\xBD");
    EXPECT_EQ(app.messageBoxes()[0].message, "cut \xEF\xBF\xBD");
    EXPECT_EQ(log.warningsAndErrors(), 1);
}

TEST_F(HandlersTest, ImageMessageActionDoesNothing) {
    const int before = store().flushCount();
    game::handleDDNAImageMessageAction("anything");
    // Long enough for a deferred flush to have happened, had one been requested.
    app.advance(2.5f);
    EXPECT_TRUE(port.calls().empty());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(store().flushCount(), before);
}

// The cohort number is written as a bare JSON number and the country as a string. An empty country
// keeps its member, so the set of members does not vary.
TEST(AnalyticsParams, OrdinaryValuesGiveThePlainText) {
    EXPECT_EQ(game::newPlayerParams(7, "US"), R"({"cohortNumber":7,"userCountry":"US"})");
    EXPECT_EQ(game::newPlayerParams(10, ""), R"({"cohortNumber":10,"userCountry":""})");
    EXPECT_EQ(game::facebookInviteParams("MENU"), R"({"inviteTriggeredBy":"MENU"})");
}

TEST(AnalyticsParams, SpecialCharactersAreEscaped) {
    EXPECT_EQ(game::newPlayerParams(1, "U\"S"), R"({"cohortNumber":1,"userCountry":"U\"S"})");
    EXPECT_EQ(game::newPlayerParams(1, "\x01"), R"({"cohortNumber":1,"userCountry":"\u0001"})");
}

} // namespace
