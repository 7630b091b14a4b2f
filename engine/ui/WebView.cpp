#include "engine/ui/WebView.h"

#include "engine/runtime/Engine.h"
#include "engine/runtime/Platform.h"

namespace engine {

namespace {
Platform* currentPlatform() {
    Engine* engine = Engine::current();
    return engine ? engine->platform() : nullptr;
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
    if (platformId_ == 0) return;
    if (Platform* platform = currentPlatform()) platform->destroyWebView(platformId_);
}

void WebView::loadURL(const std::string& url) {
    url_ = url;
    if (platformId_ == 0) return;
    if (Platform* platform = currentPlatform()) platform->webViewLoadURL(platformId_, url);
}

void WebView::updateFrame(const Rect& worldRect, bool visible) {
    if (platformId_ == 0) return;
    if (frameSent_ && worldRect == lastFrame_ && visible == lastVisible_) return;
    frameSent_ = true;
    lastFrame_ = worldRect;
    lastVisible_ = visible;
    if (Platform* platform = currentPlatform()) platform->webViewSetFrame(platformId_, worldRect, visible);
}

void WebView::onEnter() {
    Widget::onEnter();
    Platform* platform = currentPlatform();
    if (!platform || platformId_ != 0) return;
    platformId_ = platform->createWebView();
    if (platformId_ == 0) return; // this front end has no web view: the area stays empty
    frameSent_ = false;
    if (!url_.empty()) platform->webViewLoadURL(platformId_, url_);
    const Size& size = getContentSize();
    updateFrame(getNodeToWorldTransform().apply(Rect(0, 0, size.width, size.height)),
                visibleWithParents(this));
}

void WebView::onExit() {
    if (platformId_ != 0) {
        if (Platform* platform = currentPlatform()) platform->destroyWebView(platformId_);
        platformId_ = 0;
    }
    Widget::onExit();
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
