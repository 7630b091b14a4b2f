#pragma once
// What a front end supplies to the engine besides drawing: the native message box, opening links,
// the embedded web view, and the frame size. The headless backend records every call.
#include "engine/base/Rect.h"
#include "engine/base/Size.h"

#include <string>

namespace engine {

class Platform {
public:
    virtual ~Platform() = default;

    // The rendering surface in pixels.
    virtual Size getFrameSize() const = 0;
    // A native message box with one OK button.
    virtual void messageBox(const std::string& message, const std::string& title) = 0;
    // Asks the system to open a link (the browser for web addresses); false if it could not.
    virtual bool openURL(const std::string& url) = 0;

    // Embedded web views, by id; frame in world design points.
    virtual int createWebView() { return 0; }
    virtual void webViewLoadURL(int /*id*/, const std::string& /*url*/) {}
    virtual void webViewSetFrame(int /*id*/, const Rect& /*worldRect*/, bool /*visible*/) {}
    virtual void destroyWebView(int /*id*/) {}
};

} // namespace engine
