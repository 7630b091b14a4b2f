#pragma once
// The browser's side of engine::Platform: the canvas size, message boxes as an in-page notice (a
// blocking alert would stop the frame loop), and links opened in a new tab, http and https only.
#include "engine/runtime/Platform.h"

#include <string>

namespace web {

class WebPlatform : public engine::Platform {
public:
    void setFrameSize(engine::Size pixels) { frame_ = pixels; }
    engine::Size getFrameSize() const override { return frame_; }
    void messageBox(const std::string& message, const std::string& title) override;
    bool openURL(const std::string& url) override;

private:
    engine::Size frame_;
};

} // namespace web
