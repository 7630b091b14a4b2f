#pragma once
// The terms page and the ad-consent page on one white layer. Each shows a title, a page of the
// maker's data-request site in a web view, an explanatory text and two buttons. Accepting the terms
// leads to the consent page, declining them only shows a message; either consent answer goes to the
// platform and leads to the category board. No back-key handling: there is no way past the terms
// but acceptance.
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Scene.h"

#include <string>
#include <string_view>

namespace engine {
class Ref;
class WebView;
} // namespace engine

namespace game {

class PrivacyScene : public engine::ColorLayer {
public:
    // Button names; handleClick tells the buttons apart by them.
    static constexpr const char* TERMS_ACCEPT = "terms_accept";
    static constexpr const char* TERMS_DECLINE = "terms_decline";
    static constexpr const char* CONSENT_ACCEPT = "accept";
    static constexpr const char* CONSENT_DECLINE = "decline";
    // Node names of the page's parts, for tests, scripts and the scene dump.
    static constexpr const char* TITLE_NAME = "title";
    static constexpr const char* INTRO_NAME = "intro";
    static constexpr const char* BODY_NAME = "body";
    static constexpr const char* WEB_VIEW_NAME = "webView";
    // The pages of the data-request site.
    static constexpr const char* TERMS_PATH = "/license";
    static constexpr const char* CONSENT_PATH = "/ad_consent";
    // Shown when the terms are declined.
    static constexpr const char* DECLINE_MESSAGE =
        "If you do not comply with these new terms, we unfortunately cannot allow you to play the game.";

    // A new engine scene holding the privacy layer: the ad-consent page when showConsentPage is true,
    // the terms page otherwise. Null when the layer cannot be made.
    static engine::Scene* createScene(bool showConsentPage);

    // The site's address from the "data_request_host" setting (no trailing '/'), or its default when
    // the setting is not a usable http(s) address (one log line).
    static std::string dataRequestSite();
    // A link the page follows inside its view: an "http" link is handed to the system browser and not
    // loaded in the view (false); anything else loads in the view (true).
    static bool shouldLoadInView(const std::string& url);

    // Adds the terms page.
    void showTermsAndConditions();
    // Removes every child with clean-up, then adds the consent page.
    void showAdConsent();
    // The buttons' click handler, by the widget's name.
    void handleClick(engine::Ref* sender);
    // Clears "show_terms" (flushed at once) and leaves for the category board.
    void startGame();

    bool getShowConsentPage() const { return showConsentPage; }
    // The page's web view, or null.
    engine::WebView* getWebView() const;

    bool init() override;

protected:
    GT_CREATE_FRIEND;
    PrivacyScene() = default;
    // Sets the page to open on, then init().
    bool initWithPage(bool showConsentPage);

private:
    struct PageTexts;
    void addPage(const PageTexts& page);

    bool showConsentPage = false;
};

} // namespace game
