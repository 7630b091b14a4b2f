#pragma once
// Desktop platform services: the message box (a native dialog when there is a window, a log line
// otherwise) and opening web links in the browser (http and https only, without a shell). There are no
// embedded web views: engine::WebView then offers its page in the browser.
#include "engine/runtime/Platform.h"

#include <functional>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine {

class SdlPlatform : public Platform {
public:
    SdlPlatform(SDL_Window* window, Size frameSize) : window_(window), frameSize_(frameSize) {}

    Size getFrameSize() const override { return frameSize_; }
    void messageBox(const std::string& message, const std::string& title) override;
    bool openURL(const std::string& url) override;

    // When false (scripts, autoplay, tests), links are logged and recorded but no browser starts.
    void setLaunchBrowser(bool launch) { launchBrowser_ = launch; }
    const std::vector<std::string>& openedURLs() const { return opened_; }
    // Called for every message box (the desktop port logs them).
    std::function<void(const std::string& message, const std::string& title)> onMessageBox;

private:
    SDL_Window* window_;
    Size frameSize_;
    bool launchBrowser_ = true;
    std::vector<std::string> opened_;
};

// True for "http://..." and "https://..." addresses (case-insensitive scheme) with a host.
bool isHttpUrl(const std::string& url);

} // namespace engine
