// The custom message popup: layout with and without a picture, the slide in and out, a double close,
// the button during the slide-out, deep links, web links opened and other schemes refused, and the
// fallback picture for a missing or undecodable download.
#include "tests/game/dialogs/OverlayFixture.h"

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/dialogs/VMessagePopup.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace overlay_test {
namespace {

using game::VMessagePopup;

class VMessagePopupTest : public OverlayFixture {
protected:
    void storeMessage(const std::string& title, const std::string& caption, const std::string& link,
                      bool hasImage) {
        settings().setStringForKey("cmTitleText", title);
        settings().setStringForKey("cmButtonText", caption);
        settings().setStringForKey("cmButtonLink", link);
        settings().setBoolForKey("cmImageLink", hasImage);
    }
    VMessagePopup* open() {
        VMessagePopup* popup = VMessagePopup::createPopup(dimLayer.get());
        EXPECT_NE(popup, nullptr);
        if (!popup) return nullptr;
        EXPECT_TRUE(popup->show());
        app.advance(0.35f);
        return popup;
    }
    // A press and release in the same frame: the panel moves 60 points a frame while it slides.
    void quickTap(const engine::Node* node) {
        const engine::Vec2 p = testing_support::HeadlessApp::worldCenter(node);
        app.touchDown(p.x, p.y);
        app.touchUp(p.x, p.y);
        app.step();
    }
    void writeMessageImage(const std::string& bytes) {
        std::ofstream(game::VGame::messageImagePath(), std::ios::binary) << bytes;
    }
    std::string assetBytes(const std::string& name) {
        std::ifstream in(app.assetDir() + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(VMessagePopupTest, IsReportedAsShownAtCreationAndSlidesIn) {
    storeMessage("Hello", "Go", "https://example.com/", false);
    dimLayer->setOpacity(50);
    VMessagePopup* popup = VMessagePopup::createPopup(dimLayer.get());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(port.methods(), std::vector<std::string>{"trackCMShown"});
    EXPECT_EQ(dimLayer->getOpacity(), 0);
    EXPECT_EQ(popup->getContentSize().width, dimLayer->getContentSize().width);
    EXPECT_EQ(popup->getContentSize().height, dimLayer->getContentSize().height);
    EXPECT_FLOAT_EQ(popup->getPanel()->getPositionY(), -500);
    EXPECT_EQ(popup->getPanel()->getColor(), engine::Color3B(37, 143, 217));
    ASSERT_TRUE(popup->show());
    EXPECT_FALSE(popup->show());
    app.advance(0.3f);
    EXPECT_FLOAT_EQ(popup->getPanel()->getPositionX(), 400);
    EXPECT_NEAR(popup->getPanel()->getPositionY(), 400, 0.01);
    EXPECT_EQ(dimLayer->getOpacity(), 210);
    EXPECT_EQ(soundCount("Popup_Appear.mp3"), 1u);
}

TEST_F(VMessagePopupTest, WithoutAPictureTheTitleAndButtonAreCentred) {
    storeMessage("A title", "Open", "https://example.com/", false);
    VMessagePopup* popup = open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getPicture(), nullptr);
    EXPECT_EQ(popup->getTitleLabel()->getString(), "A title");
    EXPECT_FLOAT_EQ(popup->getTitleLabel()->getPositionX(), 390);
    EXPECT_FLOAT_EQ(popup->getTitleLabel()->getPositionY(), 195);
    EXPECT_FLOAT_EQ(popup->getTitleLabel()->getMaxLineWidth(), 650);
    EXPECT_EQ(popup->getTitleLabel()->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_FLOAT_EQ(popup->getMessageButton()->getPositionX(), 390);
    EXPECT_FLOAT_EQ(popup->getMessageButton()->getPositionY(), 84);
    EXPECT_EQ(popup->getMessageButton()->getTag(), VMessagePopup::TAG_BUTTON);
    EXPECT_EQ(popup->getCloseButton()->getTag(), VMessagePopup::TAG_CLOSE);
}

TEST_F(VMessagePopupTest, PictureIsTheDownloadWhenItIsAnImageElseTheFallback) {
    const struct {
        const char* what;
        bool writeFile;
        bool realImage;
        bool showsDownload;
    } cases[] = {
        {"missing", false, false, false},
        {"not an image", true, false, false},
        {"an image", true, true, true},
    };
    for (const auto& c : cases) {
        storeMessage("Pic", "Go", "https://example.com/", true);
        std::remove(game::VGame::messageImagePath().c_str());
        if (c.writeFile)
            writeMessageImage(c.realImage ? assetBytes("w800/back.png") : "<html>not a png</html>");
        VMessagePopup* popup = open();
        ASSERT_NE(popup, nullptr) << c.what;
        ASSERT_NE(popup->getPicture(), nullptr) << c.what;
        EXPECT_EQ(popup->getPictureSource(),
                  c.showsDownload ? game::VGame::messageImagePath() : VMessagePopup::FALLBACK_PICTURE)
            << c.what;
        EXPECT_GT(popup->getPicture()->getContentSize().width, 0) << c.what;
        EXPECT_FLOAT_EQ(popup->getPicture()->getScale(), 1.5f) << c.what;
        EXPECT_FLOAT_EQ(popup->getTitleLabel()->getPositionX(), 500) << c.what;
        EXPECT_FLOAT_EQ(popup->getTitleLabel()->getMaxLineWidth(), 510) << c.what;
        EXPECT_EQ(popup->getTitleLabel()->getHorizontalAlignment(), engine::TextHAlignment::LEFT);
        EXPECT_FLOAT_EQ(popup->getMessageButton()->getPositionX(), 500) << c.what;
    }
}

TEST_F(VMessagePopupTest, ADoubleCloseHidesOnce) {
    storeMessage("Hi", "Go", "https://example.com/", false);
    VMessagePopup* popup = open();
    ASSERT_NE(popup, nullptr);
    engine::RefPtr<VMessagePopup> keep(popup);
    tapNode(popup->getCloseButton());
    EXPECT_FALSE(popup->showing());
    quickTap(popup->getCloseButton()); // while it slides out
    EXPECT_FALSE(popup->hide());
    app.advance(0.3f);
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_EQ(soundCount("Popup_Disappear.mp3"), 1u);
    EXPECT_EQ(dimLayer->getOpacity(), 0);
    EXPECT_TRUE(port.callsOf("trackCMButtonClick").empty());
    EXPECT_TRUE(app.openedLinks().empty());
}

TEST_F(VMessagePopupTest, TheButtonDuringTheSlideOutStillFollowsTheLink) {
    storeMessage("Hi", "Go", "https://example.com/offer", false);
    VMessagePopup* popup = open();
    ASSERT_NE(popup, nullptr);
    tapNode(popup->getCloseButton());
    EXPECT_FALSE(popup->wasButtonClicked());
    quickTap(popup->getMessageButton());
    EXPECT_TRUE(popup->wasButtonClicked());
    EXPECT_TRUE(app.openedLinks().empty());
    app.advance(0.3f);
    EXPECT_EQ(app.openedLinks(), std::vector<std::string>{"https://example.com/offer"});
    EXPECT_EQ(callCount("trackCMButtonClick", {"https://example.com/offer"}), 1u);
}

TEST_F(VMessagePopupTest, TheButtonOpensAWebLinkAfterTheSlideOut) {
    storeMessage("Hi", "Go", "http://example.com/a?b=c", false);
    VMessagePopup* popup = open();
    ASSERT_NE(popup, nullptr);
    tapNode(popup->getMessageButton());
    app.advance(0.2f);
    EXPECT_TRUE(app.openedLinks().empty());
    EXPECT_EQ(dimLayer->getChildrenCount(), 1u);
    app.advance(0.1f);
    EXPECT_EQ(app.openedLinks(), std::vector<std::string>{"http://example.com/a?b=c"});
    EXPECT_EQ(dimLayer->getChildrenCount(), 0u);
    EXPECT_EQ(port.methods(), (std::vector<std::string>{"trackCMShown", "trackCMButtonClick"}));
}

TEST_F(VMessagePopupTest, LinksOtherThanWebAddressesAreNotOpened) {
    const char* refused[] = {
        "javascript:alert(1)",    "file:///etc/passwd", "intent://scan#Intent;end", "", "ftp://x/", "http://",
        "https://ex ample.com/\n"};
    for (const char* link : refused) {
        storeMessage("Hi", "Go", link, false);
        VMessagePopup* popup = open();
        ASSERT_NE(popup, nullptr);
        tapNode(popup->getMessageButton());
        app.advance(0.3f);
        EXPECT_EQ(dimLayer->getChildrenCount(), 0u) << link;
        EXPECT_EQ(callCount("trackCMButtonClick", {link}), 1u) << link;
    }
    EXPECT_TRUE(app.openedLinks().empty());
}

TEST_F(VMessagePopupTest, AStatsDeepLinkOpensTheStatisticsAfterThePopupHasGone) {
    storeMessage("Stats", "See", "gtl://stats", false);
    VMessagePopup* popup = open();
    ASSERT_NE(popup, nullptr);
    tapNode(popup->getMessageButton());
    app.advance(0.2f);
    EXPECT_TRUE(navigator.calls().empty());
    app.advance(0.1f);
    EXPECT_EQ(navigator.calls(), (Calls{{"showStatistics", {"slideInFromRight 0.2"}}}));
    app.step();
    EXPECT_EQ(runningSceneName(), "stats");
    EXPECT_TRUE(app.openedLinks().empty());
}

TEST_F(VMessagePopupTest, AGameLinkMatchingNothingDoesNothing) {
    storeMessage("?", "Go", "gtl://nothing-here", false);
    VMessagePopup* popup = open();
    ASSERT_NE(popup, nullptr);
    tapNode(popup->getMessageButton());
    app.advance(0.5f);
    EXPECT_EQ(port.methods(), (std::vector<std::string>{"trackCMShown", "trackCMButtonClick"}));
    EXPECT_TRUE(app.openedLinks().empty());
    EXPECT_TRUE(navigator.calls().empty());
    EXPECT_EQ(runningSceneName(), "host");
}

TEST_F(VMessagePopupTest, BackKeyClosesItWithoutFollowingTheLink) {
    storeMessage("Hi", "Go", "https://example.com/", false);
    ASSERT_NE(open(), nullptr);
    app.backKey();
    app.advance(0.3f);
    EXPECT_EQ(dimLayer->getChildrenCount(), 0u);
    EXPECT_EQ(sceneBackActions, 0);
    EXPECT_TRUE(app.openedLinks().empty());
}

TEST_F(VMessagePopupTest, TouchesOnThePopupDoNotReachTheScene) {
    storeMessage("Hi", "Go", "https://example.com/", false);
    ASSERT_NE(open(), nullptr);
    app.tap(20, 20);
    app.tap(400, 900);
    EXPECT_EQ(sceneTouches, 0);
}

TEST_F(VMessagePopupTest, ReportedAsShownEvenWhenReplacedBeforeItSlidIn) {
    storeMessage("Hi", "Go", "https://example.com/", false);
    VMessagePopup* popup = VMessagePopup::createPopup(dimLayer.get());
    ASSERT_NE(popup, nullptr);
    popup->show();
    app.advance(0.1f);
    VMessagePopup* second = VMessagePopup::createPopup(dimLayer.get());
    ASSERT_NE(second, nullptr);
    app.advance(0.5f);
    EXPECT_EQ(port.methods(), (std::vector<std::string>{"trackCMShown", "trackCMShown"}));
    EXPECT_EQ(dimLayer->getChildrenCount(), 1u);
    EXPECT_EQ(topOverlay(), second);
}

} // namespace
} // namespace overlay_test
