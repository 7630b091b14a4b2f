#pragma once
// The web pages a front end can show: embedded web views, by id (frames in world design points), and
// the system's browser. The runtime's Platform is one; WebView reaches it through its node's scene
// context.
#include "engine/base/Rect.h"

#include <string>

namespace engine {

class WebViewHost {
public:
    // Asks the system to open a link (the browser for web addresses); false if it could not.
    virtual bool openURL(const std::string& url) = 0;
    // 0: no web view could be made (the page is then offered in the system browser).
    virtual int createWebView() { return 0; }
    virtual void webViewLoadURL(int /*id*/, const std::string& /*url*/) {}
    virtual void webViewSetFrame(int /*id*/, const Rect& /*worldRect*/, bool /*visible*/) {}
    virtual void destroyWebView(int /*id*/) {}

protected:
    ~WebViewHost() = default;
};

} // namespace engine
