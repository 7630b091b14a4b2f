// The custom message popup: layout with and without a picture, the slide in and out, a double close,
// the button during the slide-out, deep links, web links opened and other schemes refused, and the
// fallback picture for a missing or undecodable download.
#include "tests/game/dialogs/OverlayFixture.h"

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/ui/VMessagePopup.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace overlay_test {
namespace {

using game::VMessagePopup;

class VMessagePopupTest : public OverlayFixture {
protected:
    // Writes the settings a popup is built from, so call it before creating one. The picture is
    // just a flag here; its bytes come from `writeMessageImage`.
    void storeMessage(const std::string& title, const std::string& caption, const std::string& link,
                      bool hasImage) {
        settings().setStringForKey("cmTitleText", title);
        settings().setStringForKey("cmButtonText", caption);
        settings().setStringForKey("cmButtonLink", link);
        settings().setBoolForKey("cmImageLink", hasImage);
    }
    // Builds a popup from the stored settings and waits 0.35 s, past the slide-in, so its nodes
    // can be tapped where they rest. The caller has to check for null, as the EXPECT calls here do
    // not stop the test.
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
        // The position is read immediately before the press. With a frame between press and
        // release, the button could have moved out from under the finger.
        const engine::Vec2 p = testing_support::HeadlessApp::worldCenter(node);
        app.touchDown(p.x, p.y);
        app.touchUp(p.x, p.y);
        app.step();
    }
    void writeMessageImage(const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // a popup reads them. Opening it also truncates, so an earlier, longer picture leaves
        // nothing behind.
        std::ofstream(game::VGame::messageImagePath(), std::ios::binary) << bytes;
    }
    // Returns an empty string when the asset cannot be opened; callers find out through their
    // later checks on the picture.
    std::string assetBytes(const std::string& name) {
        std::ifstream in(app.assetDir() + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(VMessagePopupTest, IsReportedAsShownAtCreationAndSlidesIn) {
    storeMessage("Hello", "Go", "https://example.com/", false);
    // A non-zero start proves that creating the popup resets the dimming.
    dimLayer->setOpacity(50);
    VMessagePopup* popup = VMessagePopup::createPopup(dimLayer.get());
    ASSERT_NE(popup, nullptr);
    // Reported before `show()` is called, so the tracking counts popups created and not popups
    // that finished sliding in.
    EXPECT_EQ(port.methods(), std::vector<std::string>{"trackCMShown"});
    EXPECT_EQ(dimLayer->getOpacity(), 0);
    EXPECT_EQ(popup->getContentSize().width, dimLayer->getContentSize().width);
    EXPECT_EQ(popup->getContentSize().height, dimLayer->getContentSize().height);
    // Waits below the screen; `show()` then moves it 900 points up to y 400, which is 15 frames at
    // 60 points each.
    EXPECT_FLOAT_EQ(popup->getPanel()->getPositionY(), -500);
    EXPECT_EQ(popup->getPanel()->getColor(), engine::Color3B(37, 143, 217));
    ASSERT_TRUE(popup->show());
    // A repeated call during the slide is refused, so the sound further down is counted once.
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
    // 390 is half the panel's width of 780. A picture moves the title and button to 500 and
    // narrows the title's lines from 650 to 510.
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
    // The middle case matters most: a file exists at the download path but does not decode, so
    // checking for the file alone would choose the wrong picture.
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
        // Clears what an earlier case or test left behind, otherwise "missing" would find a file.
        std::remove(game::VGame::messageImagePath().c_str());
        if (c.writeFile)
            writeMessageImage(c.realImage ? assetBytes("w800/back.png") : "<html>not a png</html>");
        // A new popup replaces the one from the previous round, so the cases do not pile up on the
        // layer.
        VMessagePopup* popup = open();
        ASSERT_NE(popup, nullptr) << c.what;
        ASSERT_NE(popup->getPicture(), nullptr) << c.what;
        EXPECT_EQ(popup->getPictureSource(),
                  c.showsDownload ? game::VGame::messageImagePath() : VMessagePopup::FALLBACK_PICTURE)
            << c.what;
        // A width above zero shows that a texture was really loaded, for the fallback as well.
        EXPECT_GT(popup->getPicture()->getContentSize().width, 0) << c.what;
        EXPECT_FLOAT_EQ(popup->getPicture()->getScale(), 1.5f) << c.what;
        EXPECT_FLOAT_EQ(popup->getTitleLabel()->getPositionX(), 500) << c.what;
        EXPECT_FLOAT_EQ(popup->getTitleLabel()->getMaxLineWidth(), 510) << c.what;
        EXPECT_EQ(popup->getTitleLabel()->getHorizontalAlignment(), engine::TextHAlignment::LEFT);
        EXPECT_FLOAT_EQ(popup->getMessageButton()->getPositionX(), 500) << c.what;
    }
}

// Remote content that does not fit the 780 x 320 panel is fitted to it; content that fits keeps the
// popup's own numbers (picture scale 1.5 at content scale 1, title scale 0.92 at y 195).
TEST_F(VMessagePopupTest, APictureIsCappedToItsBoxKeepingItsAspect) {
    // The expected scale is the smaller of 1.5 and what fits a side of 220. At 1.5 the 84 px
    // picture is 126 wide and stays as it is; the 600 x 560 one drops to about 0.367, giving 220 x
    // 205.
    const struct {
        const char* image;
        float expectedScale;
    } cases[] = {
        {"w800/back.png", 1.5f},               // 84 px: fits
        {"w1600/back.png", 220.0f / 168},      // 168 px would be 252 points wide
        {"w800/extra_time.png", 220.0f / 600}, // 600 x 560: its width decides
        {"w800/tut1.png", 220.0f / 520},       // 520 x 170
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        storeMessage("Pic", "Go", "https://example.com/", true);
        writeMessageImage(assetBytes(c.image));
        VMessagePopup* popup = open();
        ASSERT_NE(popup, nullptr);
        engine::Sprite* picture = popup->getPicture();
        ASSERT_NE(picture, nullptr);
        // Makes sure the download is being measured; the fallback would have a size of its own and
        // make the numbers below meaningless.
        ASSERT_EQ(popup->getPictureSource(), game::VGame::messageImagePath());
        // Equal scales on both axes are what keeps the aspect.
        EXPECT_FLOAT_EQ(picture->getScaleX(), picture->getScaleY());
        EXPECT_NEAR(picture->getScaleX(), c.expectedScale, 1e-4);
        const engine::Rect box = picture->getBoundingBox();
        // The box is in panel coordinates, so 0 and 320 are the panel's bottom and top edges.
        EXPECT_GE(box.getMinY(), 0);
        EXPECT_LE(box.getMaxY(), 320);
        // The extra point allows for rounding where the picture's box meets the title's.
        EXPECT_LT(box.getMaxX(), popup->getTitleLabel()->getBoundingBox().getMinX() + 1)
            << "clear of the title";
    }
}

TEST_F(VMessagePopupTest, ALongTitleAndCaptionStayClearOfTheButtonAndOnIt) {
    const std::string fourLines = "Four lines of title text that the remote service sent for this popup, "
                                  "far more than the two lines that fit beside the button of the panel";
    // Both layouts are tried because the line width differs, 650 without a picture and 510 with
    // one, so the same text wraps differently.
    for (const bool hasImage : {false, true}) {
        SCOPED_TRACE(hasImage ? "with a picture" : "without a picture");
        storeMessage(fourLines, "A caption far too long for the button of this popup", "https://example.com/",
                     hasImage);
        VMessagePopup* popup = open();
        ASSERT_NE(popup, nullptr);
        const engine::Rect title = popup->getTitleLabel()->getBoundingBox();
        const engine::Rect button = popup->getMessageButton()->getBoundingBox();
        // Content size is taken before scaling, hence the factor 0.92. Centred on y 195, a title
        // more than 130 high would reach below y 130 at its normal scale, so this confirms that
        // the text is long enough to need fitting.
        EXPECT_GT(popup->getTitleLabel()->getContentSize().height * 0.92f, 130) << "the fixture is 3+ lines";
        EXPECT_GE(title.getMinY(), button.getMaxY()) << "the title ends above the button";
        EXPECT_LE(title.getMaxY(), 320) << "and inside the panel";
        // The caption is the button's last child, and its box is in the button's own coordinates.
        // That is why it is compared with 0 and the button's width.
        const engine::Node* caption = popup->getMessageButton()->getChildren().back().get();
        const engine::Rect captionBox = caption->getBoundingBox();
        EXPECT_GE(captionBox.getMinX(), 0);
        EXPECT_LE(captionBox.getMaxX(), popup->getMessageButton()->getContentSize().width);
    }
    // A short title and caption keep their own scale and place.
    storeMessage("Short", "OK", "https://example.com/", false);
    VMessagePopup* popup = open();
    ASSERT_NE(popup, nullptr);
    EXPECT_FLOAT_EQ(popup->getTitleLabel()->getScale(), 0.92f);
    EXPECT_FLOAT_EQ(popup->getTitleLabel()->getPositionY(), 195);
    EXPECT_FLOAT_EQ(popup->getMessageButton()->getChildren().back()->getScale(), 0.9f);
}

TEST_F(VMessagePopupTest, ADoubleCloseHidesOnce) {
    storeMessage("Hi", "Go", "https://example.com/", false);
    VMessagePopup* popup = open();
    ASSERT_NE(popup, nullptr);
    // Keeps the popup alive after it leaves the layer, since `getParent()` is called on it
    // afterwards.
    engine::RefPtr<VMessagePopup> keep(popup);
    tapNode(popup->getCloseButton());
    EXPECT_FALSE(popup->showing());
    quickTap(popup->getCloseButton()); // while it slides out
    // Both ways of closing again, a second tap and a direct call, have to leave the running
    // slide-out alone.
    EXPECT_FALSE(popup->hide());
    app.advance(0.3f);
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_EQ(soundCount("Popup_Disappear.mp3"), 1u);
    EXPECT_EQ(dimLayer->getOpacity(), 0);
    // The close button alone neither reports a click nor opens the stored link.
    EXPECT_TRUE(port.callsOf("trackCMButtonClick").empty());
    EXPECT_TRUE(app.openedLinks().empty());
}

TEST_F(VMessagePopupTest, TheButtonDuringTheSlideOutStillFollowsTheLink) {
    storeMessage("Hi", "Go", "https://example.com/offer", false);
    VMessagePopup* popup = open();
    ASSERT_NE(popup, nullptr);
    // Closing first and pressing the button second shows that the choice is read when the
    // slide-out ends, not when it begins.
    tapNode(popup->getCloseButton());
    EXPECT_FALSE(popup->wasButtonClicked());
    quickTap(popup->getMessageButton());
    EXPECT_TRUE(popup->wasButtonClicked());
    // The late click is only remembered at this point; acting on it waits for the popup to be
    // gone.
    EXPECT_TRUE(app.openedLinks().empty());
    app.advance(0.3f);
    EXPECT_EQ(app.openedLinks(), std::vector<std::string>{"https://example.com/offer"});
    // Counted with its argument, so the report must carry the stored link unchanged and be made
    // once.
    EXPECT_EQ(callCount("trackCMButtonClick", {"https://example.com/offer"}), 1u);
}

TEST_F(VMessagePopupTest, TheButtonOpensAWebLinkAfterTheSlideOut) {
    storeMessage("Hi", "Go", "http://example.com/a?b=c", false);
    VMessagePopup* popup = open();
    ASSERT_NE(popup, nullptr);
    tapNode(popup->getMessageButton());
    // At 0.2 s the popup is still attached and nothing has opened; 0.1 s later it is detached and
    // the link is open. The two checks bracket the moment of the action.
    app.advance(0.2f);
    EXPECT_TRUE(app.openedLinks().empty());
    EXPECT_EQ(dimLayer->getChildrenCount(), 1u);
    app.advance(0.1f);
    EXPECT_EQ(app.openedLinks(), std::vector<std::string>{"http://example.com/a?b=c"});
    EXPECT_EQ(dimLayer->getChildrenCount(), 0u);
    EXPECT_EQ(port.methods(), (std::vector<std::string>{"trackCMShown", "trackCMButtonClick"}));
}

// The link goes to the platform of the engine that runs the popup, not to one made after it.
TEST_F(VMessagePopupTest, TheLinkOpensThroughThePopupsOwnEngine) {
    storeMessage("Hi", "Go", "https://example.com/own", false);
    VMessagePopup* popup = open();
    ASSERT_NE(popup, nullptr);
    // Declared before the engine that points to it, so it is destroyed after that engine.
    engine::HeadlessPlatform laterPlatform;
    engine::Engine later;
    later.setPlatform(&laterPlatform);
    tapNode(popup->getMessageButton());
    app.advance(0.3f);
    EXPECT_EQ(app.openedLinks(), std::vector<std::string>{"https://example.com/own"});
    // Together with the check above, this fails if the popup looks up the most recently made
    // engine when its slide-out ends.
    EXPECT_TRUE(laterPlatform.openedURLs().empty());
}

TEST_F(VMessagePopupTest, LinksOtherThanWebAddressesAreNotOpened) {
    // Besides foreign schemes, the list has an empty link, a web scheme with nothing after it, and
    // an address containing a space and a line break: starting with http is not enough to be
    // opened.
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
        // The click is reported with the link exactly as stored even though nothing opens. The
        // links all differ, so each count is 1.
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
    // Nothing navigates while the popup is still sliding out, just as with web links.
    EXPECT_TRUE(navigator.calls().empty());
    app.advance(0.1f);
    EXPECT_EQ(navigator.calls(), (Calls{{"showStatistics", {"slideInFromRight 0.2"}}}));
    // The scene change takes effect on the next frame, so the running scene's name is read after
    // one more step.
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
    // The click is reported before or regardless of whether the link leads anywhere; an unmatched
    // game link is not passed on to the platform as a web address either.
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
    // The popup uses up the key while it is on the layer, so the scene's own back action must not
    // run as well.
    EXPECT_EQ(sceneBackActions, 0);
    EXPECT_TRUE(app.openedLinks().empty());
}

TEST_F(VMessagePopupTest, TouchesOnThePopupDoNotReachTheScene) {
    storeMessage("Hi", "Go", "https://example.com/", false);
    ASSERT_NE(open(), nullptr);
    // Both points are far from the panel's resting place at (400, 400). The popup is as large as
    // the dim layer, so it has to hold back touches beside the panel too.
    app.tap(20, 20);
    app.tap(400, 900);
    EXPECT_EQ(sceneTouches, 0);
}

TEST_F(VMessagePopupTest, ReportedAsShownEvenWhenReplacedBeforeItSlidIn) {
    storeMessage("Hi", "Go", "https://example.com/", false);
    VMessagePopup* popup = VMessagePopup::createPopup(dimLayer.get());
    ASSERT_NE(popup, nullptr);
    popup->show();
    // Stops partway through the slide-in, so the first popup is replaced before it comes to rest.
    app.advance(0.1f);
    VMessagePopup* second = VMessagePopup::createPopup(dimLayer.get());
    ASSERT_NE(second, nullptr);
    app.advance(0.5f);
    // Two reports for two creations: the first popup never arrived and the second was never shown,
    // yet both count.
    EXPECT_EQ(port.methods(), (std::vector<std::string>{"trackCMShown", "trackCMShown"}));
    EXPECT_EQ(dimLayer->getChildrenCount(), 1u);
    EXPECT_EQ(topOverlay(), second);
}

} // namespace
} // namespace overlay_test
