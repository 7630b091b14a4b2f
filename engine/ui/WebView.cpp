/*
 * Keeps one platform-drawn page aligned with a scene node, or shows a tappable panel when the
 * platform returns id 0 for a new view. The view exists between onEnter and onExit, and
 * platformId_ is nonzero just for that time; the calls that need a view return early without it. A
 * URL given before then is kept in url_ and loaded on entering. Each visit passes the node's world
 * rectangle to updateFrame, which forwards changes only.
 */
#include "engine/ui/WebView.h"

#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/ui/WebViewHost.h"

#include <algorithm>

namespace engine {

namespace {
// The stand-in panel's look: a light card with grey text, like a page that has not loaded yet.
constexpr Color4B OFFER_BACKGROUND{240, 240, 243, 255};
constexpr Color3B OFFER_TEXT{90, 90, 90};
constexpr float OFFER_FONT_SIZE = 26;
constexpr float OFFER_MARGIN = 40;
constexpr const char* OFFER_FONT = "fonts/Roboto-Bold.ttf";

// The front end's web views, reached through the node's engine.
WebViewHost* webViewsOf(const Node* node) {
    // A node without a scene context yields null, so callers test the result before each use.
    SceneContext* context = node->getSceneContext();
    return context ? context->webViews() : nullptr;
}

bool visibleWithParents(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}
} // namespace

WebView* WebView::create() {
    return createAutoreleased<WebView>();
}

bool WebView::init() {
    return Widget::init();
}

WebView::~WebView() {
    // Zero here means onExit has already destroyed the view or none was ever made.
    if (platformId_ == 0) return;
    if (WebViewHost* platform = webViewsOf(this)) platform->destroyWebView(platformId_);
}

void WebView::loadURL(const std::string& url) {
    url_ = url;
    // Runs before the id check because the panel exists exactly where there is no platform view to
    // load into.
    updateBrowserOffer();
    if (platformId_ == 0) return;
    if (WebViewHost* platform = webViewsOf(this)) platform->webViewLoadURL(platformId_, url);
}

void WebView::updateFrame(const Rect& worldRect, bool visible) {
    if (platformId_ == 0) return;
    // visit calls this on every pass, so an unchanged rectangle and visibility stop here.
    // frameSent_ lets the first frame of a new view through even if it equals the remembered one.
    if (frameSent_ && worldRect == lastFrame_ && visible == lastVisible_) return;
    frameSent_ = true;
    lastFrame_ = worldRect;
    lastVisible_ = visible;
    if (WebViewHost* platform = webViewsOf(this)) platform->webViewSetFrame(platformId_, worldRect, visible);
}

void WebView::onEnter() {
    Widget::onEnter();
    WebViewHost* platform = webViewsOf(this);
    if (!platform || platformId_ != 0) return;
    platformId_ = platform->createWebView();
    if (platformId_ == 0) {
        // This front end has no embedded web view: offer the page in the browser instead.
        showBrowserOffer();
        return;
    }
    // A view made on re-entering has been told no frame yet, so the values remembered for its
    // predecessor must not suppress the first send.
    frameSent_ = false;
    if (!url_.empty()) platform->webViewLoadURL(platformId_, url_);
    const Size& size = getContentSize();
    updateFrame(getNodeToWorldTransform().apply(Rect(0, 0, size.width, size.height)),
                visibleWithParents(this));
}

void WebView::onExit() {
    if (platformId_ != 0) {
        if (WebViewHost* platform = webViewsOf(this)) platform->destroyWebView(platformId_);
        // Clearing the id lets the next onEnter create a new view and keeps the destructor from
        // destroying this one twice.
        platformId_ = 0;
    }
    Widget::onExit();
}

void WebView::showBrowserOffer() {
    if (offer_) return;
    ColorLayer* panel = ColorLayer::create(OFFER_BACKGROUND, getContentSize().width, getContentSize().height);
    Label* text = Label::createWithTTF("", OFFER_FONT, OFFER_FONT_SIZE, Size(0, 0), TextHAlignment::CENTER);
    if (!panel || !text) return;
    text->setName("offer");
    text->setColor(OFFER_TEXT);
    // The margin comes off both sides: a width of 300 leaves 220 for text, while a width of 60
    // would give -20 and is raised to 1.
    text->setMaxLineWidth(std::max(1.0f, getContentSize().width - OFFER_MARGIN * 2));
    text->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    panel->addChild(text);
    addChild(panel, -1);
    offer_ = panel;
    // The label was created empty, and updateBrowserOffer returns early until offer_ is set, so
    // this call has to follow the assignment.
    updateBrowserOffer();
    setTouchEnabled(true);
    addClickEventListener([this](Ref*) {
        WebViewHost* platform = webViewsOf(this);
        // The URL is read at the time of the tap, so a later loadURL changes what opens; an empty
        // one opens nothing.
        if (platform && !url_.empty()) platform->openURL(url_);
    });
}

void WebView::updateBrowserOffer() {
    if (!offer_) return;
    if (auto* text = offer_->getChildByName<Label>("offer"))
        text->setString(
            url_.empty() ? "" : "This page opens in your browser:\n" + url_ + "\n\nTap here to open it.");
}

void WebView::visit(DrawContext& context, const AffineTransform& parentToWorld, uint8_t parentOpacity) {
    // The page is drawn by the platform above the scene: keep its frame where this node is.
    const Size& size = getContentSize();
    const Rect world =
        parentToWorld.concat(getNodeToParentTransform()).apply(Rect(0, 0, size.width, size.height));
    updateFrame(world, visibleWithParents(this));
    Widget::visit(context, parentToWorld, parentOpacity);
}

} // namespace engine
