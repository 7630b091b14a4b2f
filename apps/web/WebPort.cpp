/*
 * Passes each call to the wrapped port first, then has the page share or show a notice. Shares
 * finish later: share() gives the page a request number, and the page's answer comes back through
 * shareFinished(), which runs the invite callback.
 */
#include "apps/web/WebPort.h"

#include <emscripten.h>

#include <utility>

namespace web {

namespace {
// clang-format off
EM_JS(void, gt_js_share, (int request, const char* title, const char* text), {
    Module.share(request, UTF8ToString(title), UTF8ToString(text));
});
EM_JS(void, gt_js_port_notice, (const char* text), {
    if (Module.showNotice) Module.showNotice("", UTF8ToString(text));
});
// clang-format on
} // namespace

WebPort::WebPort(game::Port& inner, std::function<void()> inviteSent)
    : inner_(inner), inviteSent_(std::move(inviteSent)) {}

void WebPort::share(bool invite) {
    const int request = nextRequest_++;
    // Only the newest invite is remembered. If an invite is request 1 and a plain share is 2,
    // answer 2 is ignored and answer 1 still counts.
    if (invite) inviteRequest_ = request;
    gt_js_share(request, SHARE_TITLE, SHARE_TEXT);
}

void WebPort::shareFinished(int request, bool shared) {
    if (request != inviteRequest_) return;
    // Cleared before the callback, so a repeated answer counts once and an invite started inside
    // the callback keeps its number.
    inviteRequest_ = 0;
    if (shared && inviteSent_) inviteSent_();
}

bool WebPort::shareEmail() {
    inner_.shareEmail();
    share(false);
    return true;
}

bool WebPort::shareFB() {
    inner_.shareFB();
    share(false);
    return true;
}

bool WebPort::inviteFBFriends() {
    inner_.inviteFBFriends();
    share(true);
    return true;
}

bool WebPort::connectFB() {
    inner_.connectFB();
    gt_js_port_notice("Facebook login is not available in the browser.");
    return true;
}

bool WebPort::showAchievements() {
    inner_.showAchievements();
    gt_js_port_notice("Achievements are not available in the browser.");
    return true;
}

bool WebPort::watchRewardVideo(const std::string& placement) {
    const bool reached = inner_.watchRewardVideo(placement);
    if (!toldNoVideo_) {
        toldNoVideo_ = true;
        gt_js_port_notice("No video ads in the browser: the reward comes after a short countdown.");
    }
    return reached;
}

} // namespace web
