#pragma once
// An embedded web page. The front end's Platform supplies the real view; headless it only records
// what it was asked to load. A platform without embedded views (the desktop) gets a panel in the view's
// place that names the page and opens it in the browser when tapped.
#include "engine/ui/Widget.h"

#include <functional>
#include <string>
#include <utility>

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
    bool isBackgroundTransparent() const { return transparent_; }

    // Asked before the page follows a link inside the view; returning false keeps the view from loading
    // it (the caller may hand it elsewhere). Front ends with a real web view call shouldStartLoading for
    // every navigation the page itself starts; loadURL is not asked.
    using ShouldStartLoadingCallback = std::function<bool(WebView* view, const std::string& url)>;
    void setOnShouldStartLoading(ShouldStartLoadingCallback callback) {
        onShouldStartLoading_ = std::move(callback);
    }
    bool shouldStartLoading(const std::string& url) {
        return onShouldStartLoading_ ? onShouldStartLoading_(this, url) : true;
    }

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
    // The stand-in panel for platforms without embedded views.
    void showBrowserOffer();
    void updateBrowserOffer();

    std::string url_;
    ShouldStartLoadingCallback onShouldStartLoading_;
    int platformId_ = 0;
    bool scalesPageToFit_ = false;
    bool transparent_ = false;
    bool frameSent_ = false;
    bool lastVisible_ = false;
    Rect lastFrame_;
    Node* offer_ = nullptr; // child panel, or null
};

} // namespace engine
