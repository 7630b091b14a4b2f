/*
 * Shows the terms page and then the ad consent page inside one scene, and starts the game once the
 * consent question is answered. Each page is a set of texts and measures that addPage turns into a
 * title, a web view, a body text and two buttons. The button names drive handleClick: accepting
 * the terms swaps in the consent page, declining them shows a message and stays, and either
 * consent answer is reported before startGame stores that the terms are done. The web page's site
 * comes from the settings, with a built-in default behind it.
 */
#include "game/scenes/PrivacyScene.h"

#include "engine/base/WebLink.h"
#include "game/core/AppServices.h"
#include "game/core/Navigator.h"
#include "game/core/SettingsKeys.h"
#include "game/core/VGame.h"
#include "game/platform/DeepLinks.h"
#include "game/platform/PC.h"
#include "game/ui/Controls.h"

#include "engine/base/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Platform.h"
#include "engine/scene/Label.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/WebView.h"

#include <cctype>
#include <new>

namespace game {

namespace {

constexpr const char* TAG = "PrivacyScene";
constexpr const char* CLICK_SOUND = "sounds/Click.mp3";
constexpr const char* FONT = "fonts/Roboto-Bold.ttf";

const engine::Color3B TITLE_GREY(77, 77, 77);
const engine::Color3B TEXT_GREY(106, 106, 106);
constexpr float TITLE_SIZE = 72;
constexpr float INTRO_SIZE = 25;

constexpr const char* TERMS_TITLE = "Terms & Conditions";
constexpr const char* CONSENT_TITLE = "Ad Consent";
constexpr const char* CONSENT_INTRO = "This app personalizes your advertising experience. Below is\n"
                                      "a list of partners we use to provide relevant advertising messages.";
// "agreeing,you" has no space: the text is shown exactly so.
constexpr const char* TERMS_BODY = "We want you to know how our service works and why we need your\n"
                                   "registration details. If you do not comply with these new terms we\n"
                                   "unfortunately cannot allow you to play the game. By agreeing,you\n"
                                   "confirm you are over the age of 16 and accept our Terms of Use.";
constexpr const char* CONSENT_BODY =
    "By agreeing below, you are consenting to allow us to share your data\n"
    "with our advertising partners in order to provide you with personalized\n"
    "advertisements. I understand that I can withdraw my consent at any\n"
    "time from within the Data Settings of the game.";

// Only `text` is lowered, so `prefix` must be given in lower case. "HTTP:" matches "http:", but
// "https:" does not, as its fifth character is an s.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold for bytes above 127.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Page paths are appended directly to the result, so a slash left here would be doubled. "site//"
// becomes "site", and a text of slashes alone becomes empty.
std::string withoutTrailingSlashes(std::string site) {
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    return site;
}

// A site address a page path can be appended to: an http(s) address with a host, no query or fragment
// (the path would land inside them) and no spaces.
bool isUsableSite(const std::string& site) {
    return engine::isWebLink(site) && site.find_first_of("?# ") == std::string::npos;
}

engine::Label* addText(engine::Node* parent, const char* text, float size, const engine::Color3B& color,
                       float x, float y, const char* name) {
    // No box size is given, so the longer texts carry their own line breaks.
    engine::Label* label =
        engine::Label::createWithTTF(text, FONT, size, engine::Size(0, 0), engine::TextHAlignment::CENTER);
    if (!label) return nullptr;
    label->setColor(color);
    label->setPosition(x, y);
    label->setName(name);
    parent->addChild(label, 0);
    return label;
}

} // namespace

// The parts that differ between the two pages (positions in points, sizes of the visible area).
struct PrivacyScene::PageTexts {
    // PageTexts is filled by position in showTermsAndConditions and showAdConsent, so a field that
    // is moved or inserted has to be changed in both.
    const char* title;
    const char* intro; // null: no intro text
    // Joined to the site with nothing between them, so the path has to bring its own leading
    // slash.
    const char* path;
    float webViewHeight;
    const char* body;
    float bodySize;
    float bodyY;
    const char* declineName;
    const char* acceptName;
};

// --- creation ------------------------------------------------------------------------------------------

engine::Scene* PrivacyScene::createScene(bool showConsentPage) {
    return engine::Scene::createWithRoot(
        engine::createAutoreleasedWith<PrivacyScene>(&PrivacyScene::initWithPage, showConsentPage));
}

// The page choice is stored before init runs, because init reads it to decide which page to build.
bool PrivacyScene::initWithPage(bool showConsent) {
    showConsentPage = showConsent;
    return init();
}

bool PrivacyScene::init() {
    if (!initWithColor(engine::Color4B(255, 255, 255, 255))) return false;
    if (showConsentPage)
        showAdConsent();
    else
        showTermsAndConditions();
    return true;
}

// Read again for each page that is built, so a changed setting applies from the next page on. The
// default is used when there is no engine or when the configured text cannot take a path.
std::string PrivacyScene::dataRequestSite() {
    const std::string fallback = withoutTrailingSlashes(keys::DATA_REQUEST_HOST.defaultValue);
    engine::Engine* engine = appEngine();
    if (!engine) return fallback;
    const std::string configured =
        withoutTrailingSlashes(keys::read(engine->settings(), keys::DATA_REQUEST_HOST));
    if (isUsableSite(configured)) return configured;
    GT_LOGW(TAG, "\"%s\" is not an http(s) site address; using %s", keys::DATA_REQUEST_HOST.name,
            fallback.c_str());
    return fallback;
}

// Addresses starting with "http:" are handed to the platform's browser and the rest, https
// included, load in the view. The result is false for an http link even when the browser could not
// be opened, so the view stays on its page.
bool PrivacyScene::shouldLoadInView(const std::string& url) {
    if (!startsWithIgnoringCase(url, "http:")) return true;
    engine::Engine* engine = appEngine();
    if (!engine::isWebLink(url)) {
        GT_LOGW(TAG, "a link of the page is not a web address; not opened");
    } else if (!engine || !engine->platform() || !engine->platform()->openURL(url)) {
        GT_LOGW(TAG, "the browser could not be asked to open a link of the page");
    }
    return false;
}

void PrivacyScene::showTermsAndConditions() {
    const engine::Size visible =
        engine::Engine::of(this) ? engine::Engine::of(this)->getVisibleSize() : getContentSize();
    const float W = visible.width;
    const float H = visible.height;
    // The height fits the view's lower edge in addPage. For W 800 and H 1280 it is 1280 - 128 -
    // 140.8 - 88 - 80 = 843.2; from a lower edge at 268.8 the view reaches 1112, which is 40 below
    // the title's tenth of the screen.
    addPage({TERMS_TITLE, nullptr, TERMS_PATH, H - H * 0.1f - H * 0.11f - W * 0.11f - 80, TERMS_BODY, 25,
             W * 0.11f * 0.6f + H * 0.11f, TERMS_DECLINE, TERMS_ACCEPT});
}

void PrivacyScene::showAdConsent() {
    // Clears the terms page when its accept button led here; on a scene opened directly at this
    // page there is nothing to remove. Without it both pages would lie on top of each other and
    // share node names such as the web view's.
    removeAllChildrenWithCleanup(true);
    const engine::Size visible =
        engine::Engine::of(this) ? engine::Engine::of(this)->getVisibleSize() : getContentSize();
    const float W = visible.width;
    const float H = visible.height;
    // The additional W * 0.09 leaves room for the intro under the title: for W 800 and H 1280 the
    // view is 771.2 high and ends at 1040, while the intro is placed at 1126.8.
    addPage({CONSENT_TITLE, CONSENT_INTRO, CONSENT_PATH,
             H - H * 0.1f - W * 0.09f - H * 0.11f - W * 0.11f - 80, CONSENT_BODY, 23,
             W * 0.11f * 0.44f + H * 0.11f, CONSENT_DECLINE, CONSENT_ACCEPT});
}

void PrivacyScene::addPage(const PageTexts& page) {
    const engine::Size visible =
        engine::Engine::of(this) ? engine::Engine::of(this)->getVisibleSize() : getContentSize();
    const float W = visible.width;
    const float H = visible.height;

    if (auto* background = engine::ColorLayer::create(engine::Color4B(255, 255, 255, 255), W, H)) {
        background->setName("background");
        addChild(background, 0);
    }

    const float titleY = H - H * 0.1f * 0.65f;
    addText(this, page.title, TITLE_SIZE, TITLE_GREY, W * 0.5f, titleY, TITLE_NAME);
    if (page.intro) addText(this, page.intro, INTRO_SIZE, TEXT_GREY, W * 0.5f, titleY - 70, INTRO_NAME);

    // Without a web view the page still gets its texts and buttons, so the player can answer.
    if (engine::WebView* view = engine::WebView::create()) {
        // Anchored at the middle of its lower edge, so the height grows upwards from the y set
        // next and the body text below keeps its room.
        view->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        view->setPosition(W * 0.5f + 8, W * 0.11f + H * 0.11f + 40);
        view->setContentSize(engine::Size(W * 0.9f, page.webViewHeight));
        view->setScalesPageToFit(true);
        view->setBackgroundTransparent();
        // Installed before loadURL, so the filter is in place when the first request starts. It
        // captures nothing, as shouldLoadInView needs no scene.
        view->setOnShouldStartLoading(
            [](engine::WebView*, const std::string& url) { return shouldLoadInView(url); });
        view->setName(WEB_VIEW_NAME);
        view->loadURL(dataRequestSite() + page.path);
        addChild(view, 0);
    }

    addText(this, page.body, page.bodySize, TEXT_GREY, W * 0.5f, page.bodyY, BODY_NAME);

    auto onClick = [this](engine::Ref* sender) { handleClick(sender); };
    // The buttons are centred in the bottom 11% of the height; both pages place their body text
    // above that strip.
    const float buttonY = H * 0.11f * 0.5f;
    if (auto* decline = engine::ImageView::create("decline.png", engine::Widget::TextureResType::PLIST)) {
        decline->setPosition(W * 0.28f, buttonY);
        decline->setName(page.declineName);
        decline->setTouchEnabled(true);
        decline->setMinimumTouchSize(engine::Size(MINIMUM_TOUCH_SIZE, MINIMUM_TOUCH_SIZE));
        decline->addClickEventListener(onClick);
        addChild(decline, 0);
    }
    if (auto* accept =
            engine::ImageView::create("rounded_accept.png", engine::Widget::TextureResType::PLIST)) {
        accept->setPosition(W * 0.72f, buttonY);
        accept->setName(page.acceptName);
        accept->setTouchEnabled(true);
        accept->setMinimumTouchSize(engine::Size(MINIMUM_TOUCH_SIZE, MINIMUM_TOUCH_SIZE));
        accept->addClickEventListener(onClick);
        addChild(accept, 0);
    }
}

// Both pages use the same name for their view, so this finds the one on display, or null when none
// was created.
engine::WebView* PrivacyScene::getWebView() const {
    return getChildByName<engine::WebView>(WEB_VIEW_NAME);
}

// --- answers ---------------------------------------------------------------------------------------------

void PrivacyScene::handleClick(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    const std::string& name = node->getName();
    VGame* game = VGame::getInstance();
    if (name == TERMS_ACCEPT) {
        if (game) game->playSound(CLICK_SOUND);
        // This removes the clicked button from the scene, so `node` and `name` must not be used
        // after it.
        showAdConsent();
    } else if (name == TERMS_DECLINE) {
        if (game) game->playSound(CLICK_SOUND);
        engine::Engine* engine = engine::Engine::of(this);
        // SHOW_TERMS is not written on this path, so declining leaves the terms unanswered and the
        // page stays open.
        if (engine && engine->platform())
            engine->platform()->messageBox(DECLINE_MESSAGE, "");
        else
            GT_LOGE(TAG, "no platform to show the message box");
    } else if (name == CONSENT_ACCEPT) {
        // The consent branches play no click sound themselves because startGame does; the answer
        // is reported before the scene can change.
        PCNotifyConsent(1);
        startGame();
    } else if (name == CONSENT_DECLINE) {
        PCNotifyConsent(0);
        startGame();
    }
}

void PrivacyScene::startGame() {
    VGame* game = VGame::getInstance();
    if (game) game->playSound(CLICK_SOUND);
    engine::Engine* engine = engine::Engine::of(this);
    // Without an engine there are neither settings to write nor a scene change to make.
    if (!engine) return;
    // Written only after the consent page is answered; accepting the terms alone does not store
    // it. It is flushed before any scene change, so the answer does not depend on a later save.
    keys::write(engine->settings(), keys::SHOW_TERMS, false);
    if (game)
        game->flushNow();
    else
        engine->settings().flush();
    // A statistics link that came during the start-up leads there instead of the board.
    if (followPendingDeepLink()) return;
    // Replaces this scene only; a scene it was pushed over stays in the stack.
    navigator().showHome(SceneChange::replace());
}

} // namespace game
