#pragma once
// What a front end supplies to the engine besides drawing: the native message box, the frame size,
// and (WebViewHost) opening links and the embedded web views. The headless backend records every call.
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/ui/WebViewHost.h"

#include <string>

namespace engine {

class Platform : public WebViewHost {
public:
    virtual ~Platform() = default;

    // The rendering surface in pixels.
    virtual Size getFrameSize() const = 0;
    // A native message box with one OK button.
    virtual void messageBox(const std::string& message, const std::string& title) = 0;
};

} // namespace engine
