// Widgets under real touches: clicks inside and outside, the pressed look, scroll view drags against
// child clicks, clipping and the web view's platform calls.
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/WebView.h"
#include "tests/support/CaseNames.h"
#include "tests/support/HeadlessApp.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <string>
#include <vector>

namespace {

using namespace engine;
using testing_support::HeadlessApp;

// Each test gets its own headless app with a running scene and three images on disk. Touches go in
// through the app, and the buttons made by addButton report back through the shared click counter.
class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before any widget is created, because the tests name their images without a
        // folder.
        app.engine().fileUtils().addSearchPath(app.writableDir(), true);
        writePng("button.png", 100, 50);
        writePng("pressed.png", 100, 50);
        writePng("disabled.png", 100, 50);
        scene = Scene::create();
        app.engine().runWithScene(scene);
    }

    // Writes an opaque white RGBA image; the last argument is the row length in bytes. The folder
    // and name are joined as they are, so the writable folder must end in a separator. A failed
    // assertion here only leaves this helper, not the SetUp that called it.
    void writePng(const std::string& name, int w, int h) {
        std::vector<uint8_t> pixels(static_cast<std::size_t>(w) * h * 4, 255);
        const std::string path = app.writableDir() + name;
        ASSERT_NE(stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4), 0);
    }

    // A button of 100 x 50 points centred at (x, y) that counts its clicks.
    Button* addButton(Node* parent, float x, float y, const std::string& pressed = "") {
        Button* button = Button::create("button.png", pressed);
        EXPECT_NE(button, nullptr);
        button->setPosition(x, y);
        // A button keeps one click listener: setting another replaces this one. Tests that install
        // their own handler rely on that, since otherwise this counter would go up as well.
        button->addClickEventListener([this](Ref*) { ++clicks; });
        parent->addChild(button);
        return button;
    }

    // Declared first, so it is destroyed after the other members.
    HeadlessApp app;
    // Not owned by the fixture; the running engine keeps the scene alive.
    Scene* scene = nullptr;
    int clicks = 0;
};

TEST_F(WidgetTest, ButtonTakesItsImageSizeAndCentreAnchor) {
    Button* button = addButton(scene, 400, 300);
    EXPECT_EQ(button->getContentSize(), Size(100, 50));
    EXPECT_EQ(button->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(button->getNormalImageName(), "button.png");
    EXPECT_TRUE(button->isTouchEnabled());
}

// The first value of each case fills the NamedCase base and becomes the test's name; the two
// points and the expected count follow.
struct ClickCase : testing_support::NamedCase {
    Vec2 down, up;
    int clicks;
};

class ButtonClickTest : public WidgetTest, public ::testing::WithParamInterface<ClickCase> {};

// Only the two end points decide. MovedWithinTheButton travels 80 points left and 40 down and
// still clicks, so a button outside a scroll view has no limit on how far the finger may move.
TEST_P(ButtonClickTest, ClickNeedsPressAndReleaseInside) {
    const ClickCase& c = GetParam();
    addButton(scene, 400, 300); // covers x 350..450, y 275..325
    app.drag({c.down, c.up});
    EXPECT_EQ(clicks, c.clicks);
}

INSTANTIATE_TEST_SUITE_P(Clicks, ButtonClickTest,
                         ::testing::Values(ClickCase{"Inside", {400, 300}, {400, 300}, 1},
                                           ClickCase{"MovedWithinTheButton", {440, 320}, {360, 280}, 1},
                                           ClickCase{"ReleasedOutside", {400, 300}, {600, 300}, 0},
                                           ClickCase{"PressedOutside", {600, 300}, {400, 300}, 0},
                                           ClickCase{"JustOutsideTheEdge", {451, 300}, {451, 300}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetTest, AMinimumTouchSizeGrowsTheAreaThatReactsAroundTheArtOnly) {
    // A 100 x 50 button at (400, 300) that reacts to at least 120 x 120: x 340..460, y 240..360.
    struct Case {
        Vec2 at;
        int clicks;
    };
    // The first five points lie within the grown area, though only the first is on the art: (400,
    // 355) is 30 points above its top edge at 325. The last four are 5 points beyond each side of
    // the grown area.
    const Case cases[] = {
        {{400, 300}, 1}, {{400, 355}, 1}, {{400, 245}, 1}, {{459, 359}, 1}, {{341, 300}, 1},
        {{400, 365}, 0}, {{400, 235}, 0}, {{465, 300}, 0}, {{335, 300}, 0},
    };
    Button* button = addButton(scene, 400, 300);
    button->setMinimumTouchSize(Size(120, 120));
    EXPECT_EQ(button->getContentSize(), Size(100, 50)) << "the art keeps its size";
    for (const Case& c : cases) {
        // Starts each case from zero, so one wrong click cannot shift the cases after it.
        clicks = 0;
        app.tap(c.at.x, c.at.y);
        EXPECT_EQ(clicks, c.clicks) << c.at.x << "," << c.at.y;
    }
    // The rectangle is in the button's own space, where the art starts at (0, 0). Centring 120 x
    // 120 on 100 x 50 gives (100 - 120) / 2 = -10 and (50 - 120) / 2 = -35.
    const Rect area = button->getTouchRect();
    EXPECT_EQ(area.size, Size(120, 120));
    EXPECT_FLOAT_EQ(area.origin.x, -10);
    EXPECT_FLOAT_EQ(area.origin.y, -35);
}

TEST_F(WidgetTest, ButtonZoomsWhilePressedWithoutAPressedImage) {
    Button* button = addButton(scene, 400, 300);
    // The zoom is applied to the image, the button's first child, so the scale is read there and
    // not on the button.
    Node* image = button->getChildren().front().get();
    app.touchDown(400, 300);
    app.step();
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_FLOAT_EQ(image->getScaleX(), 1.1f);
    app.touchUp(400, 300);
    // Unlike the press, the release is checked without stepping a frame: the image must be back at
    // its size at once.
    EXPECT_FLOAT_EQ(image->getScaleX(), 1.0f);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, ButtonShowsItsPressedImageWhileHeld) {
    Button* button = addButton(scene, 400, 300, "pressed.png");
    // Gives the name of the first visible sprite among the button's children, or an empty string
    // if none is visible. It looks afresh on each call, so the same helper serves before, during
    // and after the press.
    auto visibleImage = [&] {
        for (const auto& child : button->getChildren())
            if (auto* sprite = dynamic_cast<Sprite*>(child.get()); sprite && sprite->isVisible())
                return sprite->getResourceName();
        return std::string();
    };
    EXPECT_EQ(visibleImage(), "button.png");
    app.touchDown(400, 300);
    EXPECT_EQ(visibleImage(), "pressed.png");
    app.touchUp(400, 300);
    EXPECT_EQ(visibleImage(), "button.png");
}

TEST_F(WidgetTest, DisabledHiddenOrUntouchableWidgetsDoNotClick) {
    // Built by hand because addButton has no way to pass a disabled image.
    Button* disabled = Button::create("button.png", "", "disabled.png");
    disabled->setPosition(400, 100);
    disabled->addClickEventListener([this](Ref*) { ++clicks; });
    disabled->setEnabled(false);
    scene->addChild(disabled);
    Button* hidden = addButton(scene, 400, 300);
    hidden->setVisible(false);
    Button* untouchable = addButton(scene, 400, 500);
    untouchable->setTouchEnabled(false);

    app.tap(400, 100);
    app.tap(400, 300);
    app.tap(400, 500);
    EXPECT_EQ(clicks, 0);
    // Shows that the button was reachable all along, so the zero above came from its disabled
    // state and not from a tap that missed.
    disabled->setEnabled(true);
    app.tap(400, 100);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, TheTopmostWidgetSwallowsTheTap) {
    int under = 0;
    Button* below = addButton(scene, 400, 300);
    // Replaces the counting listener, so from here the shared counter belongs to the upper button
    // alone.
    below->addClickEventListener([&](Ref*) { ++under; });
    addButton(scene, 400, 300); // added later, drawn on top
    app.tap(400, 300);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(under, 0);
}

TEST_F(WidgetTest, ListenerIsRegisteredOnlyWhileOnScreen) {
    const std::size_t before = app.engine().eventDispatcher().listenerCount();
    // This reference keeps the button alive after it is removed, so the count must drop because it
    // left the scene, not because it was destroyed.
    RefPtr<Button> button(Button::create("button.png"));
    EXPECT_EQ(app.engine().eventDispatcher().listenerCount(), before);
    scene->addChild(button.get());
    EXPECT_EQ(app.engine().eventDispatcher().listenerCount(), before + 1);
    button->removeFromParent();
    EXPECT_EQ(app.engine().eventDispatcher().listenerCount(), before);
}

// The handler takes away the parent's reference while the button is still delivering the click, so
// the button has to survive until the handler returns. The extra frame afterwards gives any
// postponed clean-up a chance to run.
TEST_F(WidgetTest, AClickHandlerMayRemoveItsButton) {
    Button* button = addButton(scene, 400, 300);
    button->addClickEventListener([this, button](Ref* sender) {
        EXPECT_EQ(sender, button);
        ++clicks;
        button->removeFromParent();
    });
    app.tap(400, 300);
    app.step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(WidgetTest, ImageViewIsAsLargeAsItsImage) {
    ImageView* image = ImageView::create("button.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getContentSize(), Size(100, 50));
    EXPECT_EQ(image->getResourceName(), "button.png");
    // Unlike a button, an image view does not react to touches unless told to.
    EXPECT_FALSE(image->isTouchEnabled());
}

// --- scroll view ---------------------------------------------------------------------------------------

class ScrollViewTest : public WidgetTest {
protected:
    // The base setup must run first, since the scroll view is added to the scene it creates and
    // the tile needs its image.
    void SetUp() override {
        WidgetTest::SetUp();
        scroll = ScrollView::create();
        scroll->setContentSize(Size(800, 400));
        // With a view 400 high and content 1000 high, the inner y runs from 400 - 1000 = -600 at
        // the top end to 0 at the bottom end.
        scroll->setInnerContainerSize(Size(800, 1000));
        scene->addChild(scroll);
        // At inner y 800; the inner container starts with its top at the view's top (y = -600): world y 200.
        tile = addButton(scroll, 400, 800);
    }
    float innerY() const { return scroll->getInnerContainerPosition().y; }

    ScrollView* scroll = nullptr;
    Button* tile = nullptr;
};

TEST_F(ScrollViewTest, ChildrenGoIntoTheInnerContainerWhichStartsAtTheTop) {
    // The tile was added to the scroll view itself, which hands its children on to the inner
    // container.
    EXPECT_EQ(tile->getParent(), scroll->getInnerContainer());
    EXPECT_EQ(scroll->getAnchorPoint(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(innerY(), -600);
    EXPECT_NEAR(HeadlessApp::worldCenter(tile).y, 200, 1e-3);
}

TEST_F(ScrollViewTest, ATapOnAChildIsAClick) {
    app.tap(400, 200);
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(innerY(), -600);
}

TEST_F(ScrollViewTest, ASmallWobbleIsStillAClick) {
    // Ends two points short of the distance at which a press turns into a drag.
    app.drag({{400, 200}, {400, 200 + Widget::CLICK_SLOP - 2}}, 2);
    EXPECT_EQ(clicks, 1);
}

// The tile moves along with the finger, which is therefore still over it at the release. The click
// has to be dropped because of the drag, not because the finger left the button.
TEST_F(ScrollViewTest, ADragStartingOnAChildScrollsInsteadOfClicking) {
    app.drag({{400, 200}, {400, 320}}, 8);
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(innerY(), -480, 1e-3); // the content followed the finger all the way
    EXPECT_FALSE(tile->isHighlighted());
}

// The first drag would reach -700 and is held at -600. Each of the next two moves 340 up: the
// first reaches -260, and the second would reach 80 but is held at 0. Bounce is never switched off
// here, so this is the default.
TEST_F(ScrollViewTest, WithoutBounceTheContentStopsAtTheEnds) {
    app.drag({{400, 200}, {400, 100}}, 8); // pulling down at the top
    EXPECT_FLOAT_EQ(innerY(), -600);
    app.drag({{400, 50}, {400, 390}}, 8);
    app.drag({{400, 50}, {400, 390}}, 8);
    EXPECT_FLOAT_EQ(innerY(), 0); // the bottom end
}

TEST_F(ScrollViewTest, WithBounceItOverscrollsAndSpringsBack) {
    scroll->setBounceEnabled(true);
    app.touchDown(400, 200);
    app.touchMove(400, 150);
    app.touchMove(400, 100);
    // Only the direction is checked, which leaves the amount of resistance past the end open.
    EXPECT_LT(innerY(), -600);
    EXPECT_TRUE(scroll->isScrolling());
    app.touchUp(400, 100);
    app.step();
    // The spring back counts as scrolling, so the flag stays set after the finger is up and clears
    // once the content is at rest.
    EXPECT_TRUE(scroll->isScrolling());
    app.advance(0.25f);
    EXPECT_FLOAT_EQ(innerY(), -600);
    EXPECT_FALSE(scroll->isScrolling());
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScrollViewTest, ADragOnTheEmptyAreaScrollsToo) {
    // x 100 is left of the tile, which covers 350 to 450, so the touch lands on the scroll view
    // itself.
    app.drag({{100, 100}, {100, 200}}, 8);
    EXPECT_NEAR(innerY(), -500, 1e-3);
}

TEST_F(ScrollViewTest, ChildrenScrolledOutOfTheViewCannotBeTapped) {
    Button* hiddenBelow = addButton(scroll, 400, 100); // world y -500, outside the view
    // Adding 100 instead of 1 tells the two buttons apart in the shared counter.
    hiddenBelow->addClickEventListener([this](Ref*) { clicks += 100; });
    scroll->setPosition(0, 500); // the view now covers world y 500..900; the tile sits at world y 700
    // With the view moved up by 500, the lower button is centred at world y 100 - 600 + 500 = 0.
    // The tap is right on it, so only the view's bounds can keep it from clicking.
    app.tap(400, 0);
    EXPECT_EQ(clicks, 0);
    app.tap(400, 700);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollViewTest, DrawsItsContentClippedToItsWorldRect) {
    scroll->setPosition(0, 100);
    app.step();
    bool sawTile = false;
    for (const auto& draw : app.renderer().lastFrame()) {
        if (draw.name.find("button.png") == std::string::npos) continue;
        sawTile = true;
        EXPECT_TRUE(draw.clipped);
        EXPECT_EQ(draw.clip, Rect(0, 100, 800, 400));
    }
    // Without this the test would pass on a frame that never drew the tile.
    EXPECT_TRUE(sawTile);
}

TEST_F(ScrollViewTest, JumpsToTheEnds) {
    scroll->jumpToBottom();
    EXPECT_FLOAT_EQ(innerY(), 0);
    scroll->jumpToTop();
    EXPECT_FLOAT_EQ(innerY(), -600);
}

// --- web view ------------------------------------------------------------------------------------------

TEST_F(WidgetTest, WebViewAsksThePlatformWhileOnScreen) {
    WebView* web = WebView::create();
    ASSERT_NE(web, nullptr);
    web->setContentSize(Size(400, 300));
    // Centred horizontally and anchored at the bottom, so the frame's left edge is 400 - 400 / 2 =
    // 200 and its bottom edge is the position's y.
    web->setAnchorPoint(Vec2(0.5f, 0));
    web->setPosition(400, 100);
    // Loaded before the view is on screen: the address has to be kept and handed to the platform
    // when the view is added.
    web->loadURL("https://example.com/license");
    EXPECT_EQ(web->getURL(), "https://example.com/license");
    EXPECT_TRUE(app.platform().webViews().empty()); // nothing until it is on screen
    scene->addChild(web);
    ASSERT_EQ(app.platform().webViews().size(), 1u);
    const auto& record = app.platform().webViews().begin()->second;
    EXPECT_EQ(record.url, "https://example.com/license");
    EXPECT_EQ(record.frame, Rect(200, 100, 400, 300));
    EXPECT_TRUE(record.visible);
    web->setPosition(400, 200);
    // The platform learns of the move during a frame, so one must pass before the new frame
    // rectangle is read.
    app.step();
    EXPECT_EQ(app.platform().webViews().begin()->second.frame, Rect(200, 200, 400, 300));
    web->removeFromParent();
    // Leaving the scene closes the platform's view at once, without a step.
    EXPECT_TRUE(app.platform().webViews().empty());
}

} // namespace
