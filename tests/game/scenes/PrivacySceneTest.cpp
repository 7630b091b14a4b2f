// The terms and consent pages driven headless with real taps: the page contents, declining and
// accepting the terms, the consent answers, the consent-only page, a terms page pushed by the
// platform's consent request, the data-request site setting and the page's outside links.
#include "tests/support/HeadlessApp.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingPort.h"
#include "tests/support/TestContext.h"

#include "game/core/ScreenProfile.h"
#include "game/core/SettingsKeys.h"
#include "game/core/VGame.h"
#include "game/platform/Handlers.h"
#include "game/scenes/HomeScene.h"
#include "game/scenes/PrivacyScene.h"

#include "engine/runtime/SettingsStore.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/WebView.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using game::PrivacyScene;
using testing_support::HeadlessApp;

// Each test opens the page as the running scene, taps its buttons by node name, and then reads the
// outcome from four places: the node tree, the calls recorded by the port, the headless platform,
// and the settings. The terms flag starts as true both in memory and on disk, so a test can tell
// when an answer has cleared it and whether that was saved. Accepting the terms rebuilds the same
// layer as the consent page, and an answer there leads to the category board. Two parameterized
// suites cover the consent answers and the values of the site setting.
const char* const CLICK = "sounds/Click.mp3";
const char* const DEFAULT_SITE = "https://brisklarkgames.com";
// Compared character by character, so the line breaks and the missing space in "agreeing,you" have
// to match the page. The three breaks give the four lines that the terms test counts.
const char* const TERMS_BODY = "We want you to know how our service works and why we need your\n"
                               "registration details. If you do not comply with these new terms we\n"
                               "unfortunately cannot allow you to play the game. By agreeing,you\n"
                               "confirm you are over the age of 16 and accept our Terms of Use.";

class PrivacyFixture : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the app and the game context exist
    // before VGame is set up. The 800 by 1200 frame is the basis of the positions and sizes
    // expected below.
    PrivacyFixture() {
        const game::ScreenProfile profile = game::selectScreenProfileForFrame(800, 1200);
        game::VGame::getInstance()->init(1, profile.screenType, profile.scale, profile.hd);
        // These tests skip the splash scene, which otherwise loads the sheets, so the button
        // pictures have to be brought in here.
        app.preloadSheets({"common.plist", "home.plist", "game.plist", "consent.plist"});
        // The consent request has marked the terms as due, and that was saved.
        game::keys::write(settings(), game::keys::SHOW_TERMS, true);
        // showTermsOnDisk() reads the file and not the live store, so the flag must be written out
        // before a test can watch it being cleared there.
        settings().flush();
    }

    game::VGame& vgame() { return *game::VGame::getInstance(); }
    engine::SettingsStore& settings() { return app.engine().settings(); }

    // Starts the scene and runs one frame before handing back the layer; the result is null if the
    // running layer is not a PrivacyScene.
    PrivacyScene* open(bool showConsentPage) {
        app.engine().runWithScene(PrivacyScene::createScene(showConsentPage));
        app.step();
        return privacy();
    }
    PrivacyScene* privacy() const { return layerOf<PrivacyScene>(); }
    template <class T> T* layerOf() const { return app.runningLayer<T>(); }
    // Taps a page button by name and lets the frame run.
    void press(const char* name) {
        // When another scene is running the button stays null, so the assertion below fails with
        // the button's name instead of a null page being used.
        engine::Node* button = privacy() ? privacy()->getChildByName(name) : nullptr;
        // ASSERT_NE leaves only this helper, which is why press() returns void; the calling test
        // carries on after the failure.
        ASSERT_NE(button, nullptr) << name;
        app.tapNode(button);
        app.step();
    }
    std::string text(const char* name) const {
        auto* label = privacy() ? privacy()->getChildByName<engine::Label>(name) : nullptr;
        return label ? label->getString() : "<none>";
    }
    // Counts from the start of the app, not from the last tap, so a test that taps more than once
    // compares totals or takes a mark first.
    std::size_t clicks() const {
        return static_cast<std::size_t>(
            std::count(app.soundsPlayed().begin(), app.soundsPlayed().end(), CLICK));
    }
    // "show_terms" as the settings file on disk holds it.
    bool showTermsOnDisk() const {
        // A second store loaded from the same path sees only what has been flushed, which
        // separates a saved value from one changed in memory.
        engine::SettingsStore disk;
        // The cast is needed because settings() is not const; only the path is read through it.
        disk.load(const_cast<PrivacyFixture*>(this)->settings().path());
        return game::keys::read(disk, game::keys::SHOW_TERMS);
    }

    // Order matters here: the context is built from the app and the port, so it is declared last
    // and destroyed first, while both still exist.
    HeadlessApp app;
    testing_support::RecordingPort port;
    testing_support::TestContext context{app.engine(), &port};
};

// --- the terms page ------------------------------------------------------------------------------------

TEST_F(PrivacyFixture, TermsPageShowsItsTextsTheLicensePageAndTwoButtons) {
    open(false);
    ASSERT_NE(privacy(), nullptr);
    EXPECT_FALSE(privacy()->getShowConsentPage());
    EXPECT_EQ(text(PrivacyScene::TITLE_NAME), "Terms & Conditions");
    EXPECT_EQ(text(PrivacyScene::BODY_NAME), TERMS_BODY);
    EXPECT_EQ(privacy()->getChildByName(PrivacyScene::INTRO_NAME), nullptr);
    EXPECT_NE(privacy()->getChildByName(PrivacyScene::TERMS_ACCEPT), nullptr);
    EXPECT_NE(privacy()->getChildByName(PrivacyScene::TERMS_DECLINE), nullptr);

    auto* title = privacy()->getChildByName<engine::Label>(PrivacyScene::TITLE_NAME);
    EXPECT_FALSE(title->isBMFont());
    EXPECT_EQ(title->getFontFile(), "fonts/Roboto-Bold.ttf");
    EXPECT_EQ(title->getColor(), engine::Color3B(77, 77, 77));
    // With these numbers the title sits at 1200 - 78 = 1122.
    EXPECT_NEAR(title->getPositionY(), 1200 - 1200 * 0.1f * 0.65f, 0.01f);
    EXPECT_EQ(title->getLocalZOrder(), 0);
    auto* body = privacy()->getChildByName<engine::Label>(PrivacyScene::BODY_NAME);
    EXPECT_EQ(body->getColor(), engine::Color3B(106, 106, 106));
    EXPECT_EQ(body->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_EQ(body->getLineCount(), 4);

    engine::WebView* view = privacy()->getWebView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getURL(), std::string(DEFAULT_SITE) + "/license");
    EXPECT_TRUE(view->getScalesPageToFit());
    EXPECT_TRUE(view->isBackgroundTransparent());
    EXPECT_NEAR(view->getContentSize().width, 720, 0.01f);
    // The height comes to 780. Together with the bottom position of 260 checked below, that makes
    // 1040, which is 40 under the 1080 left by taking 120 off the top.
    EXPECT_NEAR(view->getContentSize().height, 1200 - 120 - 132 - 88 - 80, 0.01f);
    EXPECT_NEAR(view->getPositionX(), 408, 0.01f);
    EXPECT_NEAR(view->getPositionY(), 88 + 132 + 40, 0.01f);

    // The headless platform was asked for a web view showing the page.
    ASSERT_EQ(app.platform().webViews().size(), 1u);
    EXPECT_EQ(app.platform().webViews().begin()->second.url, std::string(DEFAULT_SITE) + "/license");

    auto* decline = privacy()->getChildByName<engine::ImageView>(PrivacyScene::TERMS_DECLINE);
    auto* accept = privacy()->getChildByName<engine::ImageView>(PrivacyScene::TERMS_ACCEPT);
    EXPECT_EQ(decline->getResourceName(), "decline.png");
    EXPECT_EQ(accept->getResourceName(), "rounded_accept.png");
    // The two buttons mirror each other about the middle: 224 and 576 are both 176 away from 400.
    EXPECT_NEAR(decline->getPositionX(), 224, 0.01f);
    EXPECT_NEAR(accept->getPositionX(), 576, 0.01f);
    EXPECT_NEAR(accept->getPositionY(), 66, 0.01f);
}

TEST_F(PrivacyFixture, DecliningTheTermsTwiceShowsTwoMessageBoxesAndStays) {
    open(false);
    // The second press finds the button by name again, so it also proves that the first message
    // box left the page usable.
    press(PrivacyScene::TERMS_DECLINE);
    press(PrivacyScene::TERMS_DECLINE);
    ASSERT_EQ(app.messageBoxes().size(), 2u);
    for (const auto& box : app.messageBoxes()) {
        EXPECT_EQ(
            box.message,
            "If you do not comply with these new terms, we unfortunately cannot allow you to play the game.");
        EXPECT_EQ(box.title, "");
    }
    EXPECT_EQ(clicks(), 2u);
    // Gives a delayed scene change time to show itself before the page is checked.
    app.advance(1.0f);
    ASSERT_NE(privacy(), nullptr);
    EXPECT_NE(privacy()->getChildByName(PrivacyScene::TERMS_ACCEPT), nullptr);
    EXPECT_TRUE(port.calls().empty());
    // Declining leaves the flag set, so the terms are still due at the next start.
    EXPECT_TRUE(game::keys::read(settings(), game::keys::SHOW_TERMS));
}

// The layer is rebuilt in place, so nodes fetched before the tap must not be used after it; each
// check here looks its node up again.
TEST_F(PrivacyFixture, AcceptingTheTermsRebuildsTheLayerAsTheConsentPage) {
    open(false);
    press(PrivacyScene::TERMS_ACCEPT);
    EXPECT_EQ(clicks(), 1u);
    EXPECT_EQ(privacy()->getChildByName(PrivacyScene::TERMS_ACCEPT), nullptr);
    EXPECT_EQ(privacy()->getChildByName(PrivacyScene::TERMS_DECLINE), nullptr);
    EXPECT_NE(privacy()->getChildByName(PrivacyScene::CONSENT_ACCEPT), nullptr);
    EXPECT_NE(privacy()->getChildByName(PrivacyScene::CONSENT_DECLINE), nullptr);
    EXPECT_EQ(text(PrivacyScene::TITLE_NAME), "Ad Consent");
    EXPECT_EQ(privacy()->getWebView()->getURL(), std::string(DEFAULT_SITE) + "/ad_consent");
    // Exactly one page: one title, one web view (the terms page's view was closed).
    int titles = 0;
    // The lookup by name cannot reveal a duplicate, so the children are counted; each match adds
    // one.
    for (const auto& child : privacy()->getChildren())
        titles += child->getName() == PrivacyScene::TITLE_NAME;
    EXPECT_EQ(titles, 1);
    // The platform keeps its own set of views, so an old view left open would make this two even
    // if its node had gone.
    ASSERT_EQ(app.platform().webViews().size(), 1u);
    EXPECT_EQ(app.platform().webViews().begin()->second.url, std::string(DEFAULT_SITE) + "/ad_consent");
    EXPECT_TRUE(port.calls().empty());
    // Accepting the terms is only half the way: the flag stays set until the consent question is
    // answered, so leaving now brings the terms back.
    EXPECT_TRUE(game::keys::read(settings(), game::keys::SHOW_TERMS));
}

TEST_F(PrivacyFixture, BackKeyDoesNothingOnEitherPage) {
    open(false);
    app.backKey();
    app.advance(0.5f);
    ASSERT_NE(privacy(), nullptr);
    EXPECT_NE(privacy()->getChildByName(PrivacyScene::TERMS_ACCEPT), nullptr);
    // Moves on to the consent page so the same key press is tried there too.
    press(PrivacyScene::TERMS_ACCEPT);
    app.backKey();
    app.advance(0.5f);
    ASSERT_NE(privacy(), nullptr);
    EXPECT_NE(privacy()->getChildByName(PrivacyScene::CONSENT_ACCEPT), nullptr);
}

// --- the consent answers --------------------------------------------------------------------------------

struct AnswerCase {
    bool consentOnly; // opened on the consent page (data settings) rather than through the terms
    const char* button;
    const char* notified;
};

class PrivacyAnswers : public PrivacyFixture, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PrivacyAnswers, TheAnswerIsReportedTheTermsClearedOnDiskAndTheBoardShown) {
    const AnswerCase& c = GetParam();
    open(c.consentOnly);
    if (!c.consentOnly) press(PrivacyScene::TERMS_ACCEPT);
    // Checked just before the answer, so the clearing seen afterwards can only come from the
    // consent button, not from accepting the terms.
    ASSERT_TRUE(showTermsOnDisk());
    // The route through the terms has already made one click and the direct route none, so only
    // the difference is compared.
    const std::size_t before = clicks();
    press(c.button);
    // The answer goes out first; whatever follows is the category board's own start.
    const testing_support::RecordingPort::Call answer{"notifyConsent", {c.notified}};
    // Stops the test before front() is called on an empty list.
    ASSERT_FALSE(port.calls().empty());
    EXPECT_EQ(port.calls().front(), answer);
    EXPECT_EQ(port.callsOf("notifyConsent").size(), 1u);
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_FALSE(game::keys::read(settings(), game::keys::SHOW_TERMS));
    EXPECT_FALSE(showTermsOnDisk());
    // Together with the disk check this shows that the answer was flushed at once, with no change
    // left waiting in the store.
    EXPECT_FALSE(settings().isDirty());
    ASSERT_NE(layerOf<game::HomeScene>(), nullptr);
    EXPECT_FALSE(app.engine().isInTransition());
    // The board replaces the page instead of being pushed over it, so the stack stays at one
    // scene.
    EXPECT_EQ(app.engine().sceneStackSize(), 1u);
}

// Both routes are crossed with both answers, as the result must not depend on how the consent page
// was reached.
INSTANTIATE_TEST_SUITE_P(Answers, PrivacyAnswers,
                         ::testing::Values(AnswerCase{false, PrivacyScene::CONSENT_ACCEPT, "1"},
                                           AnswerCase{false, PrivacyScene::CONSENT_DECLINE, "0"},
                                           AnswerCase{true, PrivacyScene::CONSENT_ACCEPT, "1"},
                                           AnswerCase{true, PrivacyScene::CONSENT_DECLINE, "0"}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, and this text contains spaces, so it goes through
                             // testNameOf().
                             return testing_support::testNameOf(
                                 std::string(info.param.consentOnly ? "consent page " : "terms ") +
                                 info.param.button);
                         });

TEST_F(PrivacyFixture, ConsentOnlyPageOpensWithoutTheTerms) {
    open(true);
    ASSERT_NE(privacy(), nullptr);
    EXPECT_TRUE(privacy()->getShowConsentPage());
    EXPECT_EQ(text(PrivacyScene::TITLE_NAME), "Ad Consent");
    EXPECT_EQ(text(PrivacyScene::INTRO_NAME),
              "This app personalizes your advertising experience. Below is\n"
              "a list of partners we use to provide relevant advertising messages.");
    EXPECT_EQ(text(PrivacyScene::BODY_NAME),
              "By agreeing below, you are consenting to allow us to share your data\n"
              "with our advertising partners in order to provide you with personalized\n"
              "advertisements. I understand that I can withdraw my consent at any\n"
              "time from within the Data Settings of the game.");
    EXPECT_EQ(privacy()->getChildByName(PrivacyScene::TERMS_ACCEPT), nullptr);
    EXPECT_EQ(privacy()->getWebView()->getURL(), std::string(DEFAULT_SITE) + "/ad_consent");
    // Comes to 708, which is 72 less than on the terms page, where there is no intro label.
    EXPECT_NEAR(privacy()->getWebView()->getContentSize().height, 1200 - 120 - 72 - 132 - 88 - 80, 0.01f);
    auto* intro = privacy()->getChildByName<engine::Label>(PrivacyScene::INTRO_NAME);
    auto* title = privacy()->getChildByName<engine::Label>(PrivacyScene::TITLE_NAME);
    EXPECT_NEAR(intro->getPositionY(), title->getPositionY() - 70, 0.01f);
    EXPECT_TRUE(port.calls().empty());
    EXPECT_TRUE(app.messageBoxes().empty());
}

TEST_F(PrivacyFixture, TermsPushedByTheConsentRequestAreReplacedByTheBoardWhenDone) {
    app.engine().runWithScene(game::HomeScene::createScene());
    app.step();
    // The request pushes the page only once the game counts as loaded; during the splash, with
    // this still 0, it is merely marked as pending.
    vgame().setGameLoaded(1);
    game::handlePromptConsent();
    app.step();
    ASSERT_NE(privacy(), nullptr);
    EXPECT_FALSE(privacy()->getShowConsentPage());
    EXPECT_EQ(app.engine().sceneStackSize(), 2u);

    press(PrivacyScene::TERMS_ACCEPT);
    press(PrivacyScene::CONSENT_DECLINE);
    EXPECT_EQ(port.callsOf("notifyConsent").size(), 1u);
    EXPECT_FALSE(showTermsOnDisk());
    // The board is now the running layer, so looking for the page gives null.
    EXPECT_EQ(privacy(), nullptr);
    EXPECT_NE(layerOf<game::HomeScene>(), nullptr);
    // The pushed page was replaced; the board it was pushed over is still underneath.
    EXPECT_EQ(app.engine().sceneStackSize(), 2u);
}

// --- the data-request site ------------------------------------------------------------------------------

struct SiteCase {
    const char* configured; // null: never written
    const char* expectedSite;
    int warnings;
};

class PrivacySite : public PrivacyFixture, public ::testing::WithParamInterface<SiteCase> {};

TEST_P(PrivacySite, TheSettingNamesTheSiteAndABadValueFallsBackWithOneLogLine) {
    const SiteCase& c = GetParam();
    // A null value skips the write, which keeps a setting that was never stored apart from a
    // stored one that is rejected; the first must not log a warning.
    if (c.configured) game::keys::write(settings(), game::keys::DATA_REQUEST_HOST, c.configured);
    // Capturing starts after the write, so the count covers only the call to dataRequestSite().
    testing_support::LogCapture log;
    EXPECT_EQ(PrivacyScene::dataRequestSite(), c.expectedSite);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), c.warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Values, PrivacySite,
    ::testing::Values(SiteCase{nullptr, "https://brisklarkgames.com", 0},
                      SiteCase{"https://privacy.example.org", "https://privacy.example.org", 0},
                      SiteCase{"https://privacy.example.org/", "https://privacy.example.org", 0},
                      SiteCase{"http://localhost:8080/gt", "http://localhost:8080/gt", 0},
                      SiteCase{"", "https://brisklarkgames.com", 1},
                      SiteCase{"privacy.example.org", "https://brisklarkgames.com", 1},
                      SiteCase{"ftp://privacy.example.org", "https://brisklarkgames.com", 1},
                      SiteCase{"javascript:alert(1)", "https://brisklarkgames.com", 1},
                      SiteCase{"https://", "https://brisklarkgames.com", 1},
                      SiteCase{"https://example.org/?page=", "https://brisklarkgames.com", 1},
                      SiteCase{"https://example.org/#", "https://brisklarkgames.com", 1},
                      SiteCase{"https://exa mple.org", "https://brisklarkgames.com", 1},
                      SiteCase{"https://example.org\n", "https://brisklarkgames.com", 1}),
    [](const auto& info) {
        // Null has no text to build a name from, so that case gets words of its own.
        return testing_support::indexedName(info.index,
                                            info.param.configured ? info.param.configured : "never written");
    });

TEST_F(PrivacyFixture, ConfiguredSiteIsUsedByBothPages) {
    // Stored before the page opens, since the address is built along with the page. The trailing
    // slash shows that the result has one slash, not two, before "license".
    game::keys::write(settings(), game::keys::DATA_REQUEST_HOST, "https://privacy.example.org/");
    open(false);
    EXPECT_EQ(privacy()->getWebView()->getURL(), "https://privacy.example.org/license");
    press(PrivacyScene::TERMS_ACCEPT);
    EXPECT_EQ(privacy()->getWebView()->getURL(), "https://privacy.example.org/ad_consent");
}

// --- links inside the page ---------------------------------------------------------------------------------

TEST_F(PrivacyFixture, HttpLinksFollowedInThePageOpenInTheBrowserInstead) {
    open(true);
    engine::WebView* view = privacy()->getWebView();
    ASSERT_NE(view, nullptr);
    struct LinkCase {
        const char* url;
        bool loadsInView;
        bool opened;
    };
    // Lives across the whole loop, so the count at the end is the total for all four links.
    testing_support::LogCapture log;
    // Plain http goes to the browser whatever the case of its scheme, while the https page address
    // with a fragment stays in the view. The address with a control character goes nowhere: it is
    // neither loaded nor opened.
    for (const LinkCase& c : {LinkCase{"http://partner.example/privacy", false, true},
                              LinkCase{"HTTP://partner.example/", false, true},
                              LinkCase{"https://brisklarkgames.com/ad_consent#partners", true, false},
                              LinkCase{"http://bad.example/\x01", false, false}}) {
        // Drops the links recorded for the previous case, so the size checked below is for this
        // link alone.
        app.platform().clear();
        EXPECT_EQ(view->shouldStartLoading(c.url), c.loadsInView) << c.url;
        EXPECT_EQ(app.openedLinks().size(), c.opened ? 1u : 0u) << c.url;
        if (c.opened) {
            EXPECT_EQ(app.openedLinks().front(), c.url);
        }
    }
    // Four links give one warning in total, so a link passed to the browser or loaded in the view
    // must not add to the log.
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);
}

} // namespace
