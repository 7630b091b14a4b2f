/*
 * Turns platform requests into entries in a list or a map, with no dialog, browser or page behind
 * them.
 */
#include "engine/backends/headless/HeadlessPlatform.h"

namespace engine {

void HeadlessPlatform::messageBox(const std::string& message, const std::string& title) {
    messageBoxes_.push_back({message, title});
}

bool HeadlessPlatform::openURL(const std::string& url) {
    openedURLs_.push_back(url);
    return true;
}

int HeadlessPlatform::createWebView() {
    const int id = nextWebView_++;
    webViews_[id] = WebViewRecord{};
    return id;
}

// An id that was never created or is already destroyed is ignored, not added to the map.
void HeadlessPlatform::webViewLoadURL(int id, const std::string& url) {
    auto it = webViews_.find(id);
    if (it != webViews_.end()) it->second.url = url;
}

void HeadlessPlatform::webViewSetFrame(int id, const Rect& worldRect, bool visible) {
    auto it = webViews_.find(id);
    if (it == webViews_.end()) return;
    it->second.frame = worldRect;
    it->second.visible = visible;
}

void HeadlessPlatform::destroyWebView(int id) {
    webViews_.erase(id);
}

// Web views and the id counter stay, so ids held by callers still work.
void HeadlessPlatform::clear() {
    messageBoxes_.clear();
    openedURLs_.clear();
}

} // namespace engine
