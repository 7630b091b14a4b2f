/*
 * Puts the game's messages and links before the player through small JavaScript functions in the
 * page. A link must pass the http/https check before any JavaScript sees it.
 */
#include "apps/web/WebPlatform.h"

#include "engine/base/WebLink.h"

#include "engine/base/Log.h"

#include <emscripten.h>

namespace web {

namespace {
// clang-format off
EM_JS(void, gt_js_notice, (const char* title, const char* message), {
    if (Module.showNotice) Module.showNotice(UTF8ToString(title), UTF8ToString(message));
});
// With noopener, window.open returns null even when the tab opens, so the result cannot reveal a
// blocked pop-up; openURL() ignores it and returns true.
EM_JS(int, gt_js_open_tab, (const char* url), {
    const opened = window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    if (Module.pageLog) Module.pageLog("link " + UTF8ToString(url));
    return opened !== undefined ? 1 : 0;
});
// clang-format on
} // namespace

void WebPlatform::messageBox(const std::string& message, const std::string& title) {
    GT_LOGI("web", "message box: %s: %s", title.c_str(), message.c_str());
    gt_js_notice(title.c_str(), message.c_str());
}

bool WebPlatform::openURL(const std::string& url) {
    if (!engine::isWebLink(url)) {
        GT_LOGW("web", "link refused (only http and https open): %s", url.c_str());
        return false;
    }
    gt_js_open_tab(url.c_str());
    return true;
}

} // namespace web
