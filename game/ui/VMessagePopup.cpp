#include "game/ui/VMessagePopup.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/WebLink.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Platform.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
#include "engine/ui/Button.h"
#include "game/core/AccessModes.h"
#include "game/core/SettingsKeys.h"
#include "game/core/VGame.h"
#include "game/platform/DeepLinks.h"
#include "game/platform/PC.h"
#include "game/ui/Controls.h"
#include "game/ui/VDialog.h"

#include <algorithm>
#include <new>

namespace game {

namespace {

constexpr const char* LOG_TAG = "VMessagePopup";
constexpr const char* SOUND_APPEAR = "sounds/Popup_Appear.mp3";
constexpr const char* SOUND_DISAPPEAR = "sounds/Popup_Disappear.mp3";

// The panel waits below the screen and slides up by this much (design points).
constexpr float PANEL_X = 400.0f;
constexpr float PANEL_START_Y = -500.0f;
constexpr float SLIDE_DISTANCE = 900.0f;
constexpr float SHOW_SECONDS = 0.3f;
constexpr float HIDE_SECONDS = 0.25f;
constexpr float PANEL_WIDTH = 780.0f;
constexpr float PANEL_HEIGHT = 320.0f;
constexpr engine::Color3B PANEL_TINT(37, 143, 217);
constexpr engine::Color3B BUTTON_TINT(130, 186, 61);
// With high contrast: a darker panel and button, the white texts at least 4.5:1 on them.
constexpr engine::Color3B PANEL_TINT_HIGH_CONTRAST(0, 90, 160);
constexpr engine::Color3B BUTTON_TINT_HIGH_CONTRAST(0, 110, 60);

constexpr float TITLE_X_WITH_IMAGE = 500.0f;
constexpr float TITLE_X_WITHOUT_IMAGE = 390.0f;
constexpr float TITLE_Y = 195.0f;
constexpr float TITLE_SCALE = 0.92f;
constexpr float CAPTION_SCALE = 0.9f;

// Remote content is fitted to the panel (panel points); content that fits keeps the numbers above.
// The picture's box, centred on the picture's place (150, 160): left of the title, inside the panel.
constexpr float PICTURE_BOX_WIDTH = 220.0f;
constexpr float PICTURE_BOX_HEIGHT = 280.0f;
// Space kept between the title and the button below it, and between the title and the panel's top.
constexpr float TITLE_MARGIN = 10.0f;
// Space kept on each side of the caption inside the button (button points).
constexpr float CAPTION_PADDING = 30.0f;

// The largest scale up to `preferred` at which `size` fits in `box`.
float fittingScale(const engine::Size& size, const engine::Size& box, float preferred) {
    float scale = preferred;
    if (size.width > 0) scale = std::min(scale, box.width / size.width);
    if (size.height > 0) scale = std::min(scale, box.height / size.height);
    return std::max(scale, 0.0f);
}

// Links of the game itself start with this.
constexpr std::string_view DEEP_LINK_PREFIX = "gtl";

// The settings of the engine that runs the node.
engine::SettingsStore* settingsStore(const engine::Node* node) {
    engine::Engine* running = engine::Engine::of(node);
    return running ? &running->settings() : nullptr;
}

// Tints a button's images as well as the button.
void tintButton(engine::Node* button, const engine::Color3B& tint) {
    button->setColor(tint);
    for (const auto& child : button->getChildren())
        if (dynamic_cast<engine::Sprite*>(child.get())) child->setColor(tint);
}

// Through the platform of the engine that runs the popup.
void openWebLink(const engine::Node* popup, const std::string& url) {
    engine::Engine* running = engine::Engine::of(popup);
    if (!running || !running->platform()) {
        GT_LOGW(LOG_TAG, "no platform to open %s", url.c_str());
        return;
    }
    running->platform()->openURL(url);
}

} // namespace

VMessagePopup::VMessagePopup() : game(VGame::getInstance()) {}

VMessagePopup* VMessagePopup::createPopup(engine::ColorLayer* dimLayer) {
    return engine::createAutoreleasedWith<VMessagePopup>(&VMessagePopup::initWithDimLayer, dimLayer);
}

bool VMessagePopup::initWithDimLayer(engine::ColorLayer* dim) {
    if (!ScrollView::init() || !dim) return false;
    // Reported at creation, even if another overlay replaces the popup before it has slid in.
    PCTrackCMShown();

    dimLayer = dim;
    clearDimLayer(dimLayer);
    dimLayer->addChild(this);

    const engine::Size size = dimLayer->getContentSize();
    setContentSize(size);
    setInnerContainerSize(size);
    setBounceEnabled(true);
    setScrollBarEnabled(false);

    engine::SettingsStore* store = settingsStore(this);
    const bool hasImage = store ? keys::read(*store, keys::CM_IMAGE_LINK) : keys::CM_IMAGE_LINK.defaultValue;
    const std::string title = store ? keys::read(*store, keys::CM_TITLE_TEXT) : std::string();
    const std::string caption = store ? keys::read(*store, keys::CM_BUTTON_TEXT) : std::string();
    buttonLink = store ? keys::read(*store, keys::CM_BUTTON_LINK) : std::string();
    const std::string mediumFont = game ? game->getMediumFont() : std::string();

    panel = engine::NineSliceSprite::createWithSpriteFrameName("round-rect-white.png");
    if (!panel) return false;
    panel->setPreferredSize(engine::Size(PANEL_WIDTH, PANEL_HEIGHT));
    panel->setColor(highContrast() ? PANEL_TINT_HIGH_CONTRAST : PANEL_TINT);
    panel->setPosition(PANEL_X, PANEL_START_Y);
    addChild(panel, 0);

    if (engine::Button* close = engine::Button::create("back.png")) {
        close->setPosition(engine::Vec2(727, 272));
        close->setScale(0.6f);
        // The small arrow reacts over a finger's area (the size is in the button's own, scaled units).
        close->setMinimumTouchSize(engine::Size(MINIMUM_TOUCH_SIZE / 0.6f, MINIMUM_TOUCH_SIZE / 0.6f));
        close->setTag(TAG_CLOSE);
        close->setTouchEnabled(true);
        close->addClickEventListener([this](engine::Ref* sender) { handleClick(sender); });
        panel->addChild(close, 0);
        closeButton = close;
    }

    if (hasImage) {
        picture = makePicture();
        if (picture) {
            picture->setPosition(150, 160);
            const engine::Engine* running = engine::Engine::of(this);
            const float preferred = (running ? running->getContentScaleFactor() : 1.0f) * 1.5f;
            picture->setScale(fittingScale(picture->getContentSize(),
                                           engine::Size(PICTURE_BOX_WIDTH, PICTURE_BOX_HEIGHT), preferred));
            panel->addChild(picture, 0);
        }
    }

    const float textX = hasImage ? TITLE_X_WITH_IMAGE : TITLE_X_WITHOUT_IMAGE;
    titleLabel = engine::Label::createWithBMFont(
        mediumFont, title, hasImage ? engine::TextHAlignment::LEFT : engine::TextHAlignment::CENTER,
        hasImage ? 510 : 650);
    if (titleLabel) {
        titleLabel->setVerticalAlignment(engine::TextVAlignment::CENTER);
        titleLabel->setScale(TITLE_SCALE);
        titleLabel->setPosition(textX, TITLE_Y);
        panel->addChild(titleLabel, 0);
    }

    if (engine::Button* button =
            engine::Button::create("button-white.png", "button-white.png", "button-white.png",
                                   engine::Widget::TextureResType::PLIST)) {
        button->setPosition(engine::Vec2(textX, 84));
        button->setScale(0.8f);
        button->setMinimumTouchSize(engine::Size(0, MINIMUM_TOUCH_SIZE / 0.8f));
        tintButton(button, highContrast() ? BUTTON_TINT_HIGH_CONTRAST : BUTTON_TINT);
        button->setTag(TAG_BUTTON);
        button->setTouchEnabled(true);
        button->addClickEventListener([this](engine::Ref* sender) { handleClick(sender); });
        // The caption is a child of its own so the button's pressed look does not reset its scale.
        if (engine::Label* label = engine::Label::createWithBMFont(mediumFont, caption)) {
            // A long caption shrinks to stay on the button.
            const engine::Size inside(button->getContentSize().width - 2 * CAPTION_PADDING,
                                      button->getContentSize().height);
            label->setScale(fittingScale(label->getContentSize(), inside, CAPTION_SCALE));
            label->setPosition(button->getContentSize().width / 2, button->getContentSize().height / 2);
            button->addChild(label, 0);
        }
        panel->addChild(button, 0);
        messageButton = button;
    }
    fitTitle(hasImage ? 510.0f : 650.0f);
    return true;
}

void VMessagePopup::fitTitle(float maxLineWidth) {
    if (!titleLabel) return;
    const engine::Size size = titleLabel->getContentSize();
    // Between the button's top and the panel's top.
    const float floor =
        (messageButton ? messageButton->getBoundingBox().getMaxY() : TITLE_Y - PANEL_HEIGHT / 4) +
        TITLE_MARGIN;
    const float ceiling = PANEL_HEIGHT - TITLE_MARGIN;
    const float halfRoom = std::min(TITLE_Y - floor, ceiling - TITLE_Y);
    if (size.height * TITLE_SCALE <= 2 * halfRoom && size.width * TITLE_SCALE <= maxLineWidth) return;
    // Too tall (three lines or more) or a word too long for a line: the title uses the whole space
    // above the button, shrunk to fit it.
    titleLabel->setScale(fittingScale(size, engine::Size(maxLineWidth, ceiling - floor), TITLE_SCALE));
    titleLabel->setPositionY((floor + ceiling) / 2);
}

engine::Sprite* VMessagePopup::makePicture() {
    const std::string path = VGame::messageImagePath();
    engine::Engine* running = engine::Engine::of(this);
    if (running && !path.empty() && running->fileUtils().isFileExist(path)) {
        // Not through the texture cache: each message brings a new file under the same name, and a file
        // that is not an image must not be shown. The download decoded it on its worker thread; a file
        // from an earlier run is decoded here, within the same cap.
        engine::DecodedImage image = VGame::getInstance()->takeMessagePicture();
        if (image.rgba.empty()) {
            const std::vector<uint8_t> data = running->fileUtils().getDataFromFile(path);
            image = engine::decodeImage(data.data(), data.size(), VGame::messagePictureLimits());
            if (!image.error.empty()) GT_LOGW("VMessagePopup", "'%s': %s", path.c_str(), image.error.c_str());
        }
        if (!image.rgba.empty())
            if (engine::Texture* texture = engine::Texture::createWithPixels(image.width, image.height,
                                                                             std::move(image.rgba), path)) {
                pictureSource = path;
                return engine::Sprite::createWithTexture(texture);
            }
    }
    pictureSource = FALLBACK_PICTURE;
    return engine::Sprite::create(FALLBACK_PICTURE);
}

bool VMessagePopup::show() {
    if (isShowing) return false;
    if (game) game->playSound(SOUND_APPEAR);
    isShowing = true;
    panel->runAction(engine::MoveBy::create(SHOW_SECONDS, engine::Vec2(0, SLIDE_DISTANCE)));
    fadeDimLayer(dimLayer, SHOW_SECONDS, DIM_OPACITY);
    return true;
}

bool VMessagePopup::hide() {
    if (!isShowing) return false;
    isShowing = false;
    panel->stopAllActions(); // a slide-in still running would fight the slide-out
    panel->runAction(engine::Sequence::create({
        engine::MoveBy::create(HIDE_SECONDS, engine::Vec2(0, -SLIDE_DISTANCE)),
        engine::CallFunc::create([this] {
            // The removal may drop the last reference; stay alive until this call has returned.
            engine::RefPtr<VMessagePopup> keepAlive(this);
            engine::ColorLayer* layer = dimLayer;
            onPopupHide();
            removeFromParentAndCleanup(true);
            overlayRemoved(layer);
        }),
    }));
    fadeDimLayer(dimLayer, HIDE_SECONDS, 0);
    if (game) game->playSound(SOUND_DISAPPEAR);
    return true;
}

void VMessagePopup::handleClick(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    switch (node->getTag()) {
    case TAG_BUTTON:
        // Also during the slide-out of a close: the link is then still followed at its end.
        buttonClicked = true;
        hide();
        break;
    case TAG_CLOSE:
        hide();
        break;
    default:
        break;
    }
}

void VMessagePopup::onPopupHide() {
    if (!buttonClicked) return;
    PCTrackCMButtonClick(buttonLink);
    followLink();
}

void VMessagePopup::followLink() const {
    if (buttonLink.compare(0, DEEP_LINK_PREFIX.size(), DEEP_LINK_PREFIX) == 0) {
        handleDDNADeepLink(buttonLink.c_str());
        return;
    }
    // The link comes from a remote service: only web addresses go to the system.
    if (!engine::isWebLink(buttonLink)) {
        GT_LOGW(LOG_TAG, "message link refused (not an http or https address): '%s'", buttonLink.c_str());
        return;
    }
    openWebLink(this, buttonLink);
}

} // namespace game
