#pragma once
// An embedded web page. The front end's Platform supplies the real view; headless it only records
// what it was asked to load. On desktop the page is offered to the browser.
#include "engine/ui/Widget.h"

#include <string>

namespace engine {

class WebView : public Widget {
public:
    static WebView* create();
    bool init() override;

    void loadURL(const std::string& url);
    const std::string& getURL() const { return url_; }
    void setScalesPageToFit(bool fit) { scalesPageToFit_ = fit; }
    bool getScalesPageToFit() const { return scalesPageToFit_; }
    void setBackgroundTransparent() { transparent_ = true; }

    void onEnter() override;
    void onExit() override;
    void visit(DrawContext& context, const AffineTransform& parentToWorld, uint8_t parentOpacity) override;

protected:
    WebView() = default;
    GT_CREATE_FRIEND;
    ~WebView() override;

private:
    // Tells the platform where the page is, when that changed.
    void updateFrame(const Rect& worldRect, bool visible);

    std::string url_;
    int platformId_ = 0;
    bool scalesPageToFit_ = false;
    bool transparent_ = false;
    bool frameSent_ = false;
    bool lastVisible_ = false;
    Rect lastFrame_;
};

} // namespace engine
