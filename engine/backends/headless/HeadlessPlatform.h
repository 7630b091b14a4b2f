/*
 * Answers with preset values and keeps the arguments it was called with. Message boxes and links
 * pile up in call order until clear(), while a web view's record lives from createWebView to
 * destroyWebView and holds only its latest address and frame. The accessors return references to
 * the live containers, so later calls change what they show.
 */
#pragma once
// Platform services that only record what was asked of them.
#include "engine/runtime/Platform.h"

#include <map>
#include <string>
#include <vector>

namespace engine {

class HeadlessPlatform : public Platform {
public:
    struct MessageBoxRecord {
        std::string message;
        std::string title;
    };
    struct WebViewRecord {
        std::string url;
        Rect frame;
        bool visible = false;
    };

    explicit HeadlessPlatform(Size frameSize = {800, 1200}) : frameSize_(frameSize) {}
    void setFrameSize(Size size) { frameSize_ = size; }

    Size getFrameSize() const override { return frameSize_; }
    void messageBox(const std::string& message, const std::string& title) override;
    bool openURL(const std::string& url) override;
    int createWebView() override;
    void webViewLoadURL(int id, const std::string& url) override;
    void webViewSetFrame(int id, const Rect& worldRect, bool visible) override;
    void destroyWebView(int id) override;

    const std::vector<MessageBoxRecord>& messageBoxes() const { return messageBoxes_; }
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    const std::map<int, WebViewRecord>& webViews() const { return webViews_; }
    void clear();

private:
    Size frameSize_;
    std::vector<MessageBoxRecord> messageBoxes_;
    std::vector<std::string> openedURLs_;
    std::map<int, WebViewRecord> webViews_;
    // Only counts up, so a destroyed view's id is not given out again.
    int nextWebView_ = 1;
};

} // namespace engine
