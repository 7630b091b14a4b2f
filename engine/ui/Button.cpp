/*
 * Builds a button from up to three stacked image children and a title label made on first use, and
 * keeps what shows in step with the widget's state. Press and enable changes both end in
 * updateLook, which works everything out from the current state, so it can be called again at any
 * point. The title setters store font, size and color in fields first, so they also work before
 * there is a label; ensureTitle applies them when the first text is set.
 */
#include "engine/ui/Button.h"

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {
constexpr int IMAGE_Z = -2;
constexpr int TITLE_Z = -1;

Sprite* makeImage(const std::string& name, Widget::TextureResType type) {
    if (name.empty()) return nullptr;
    return type == Widget::TextureResType::PLIST ? Sprite::createWithSpriteFrameName(name)
                                                 : Sprite::create(name);
}

// Case-sensitive, so ".FNT" does not match ".fnt". The size test comes first because the
// subtraction is unsigned: a 3-character text against ".fnt" would wrap instead of giving -1.
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
} // namespace

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType type) {
    return createAutoreleased<Button>(normalImage, selectedImage, disableImage, type);
}

bool Button::init(const std::string& normalImage, const std::string& selectedImage,
                  const std::string& disableImage, TextureResType type) {
    if (!Widget::init()) return false;
    normalName_ = normalImage;
    normal_ = makeImage(normalImage, type);
    pressed_ = makeImage(selectedImage, type);
    disabled_ = makeImage(disableImage, type);
    // The normal image alone sets the widget's size; the other two are centred on it whatever
    // their own sizes.
    const Size size = normal_ ? normal_->getContentSize() : Size();
    setContentSize(size);
    for (Sprite* image : {normal_, pressed_, disabled_}) {
        if (!image) continue;
        // A centred anchor lets updateLook zoom the image about its middle rather than a corner.
        image->setAnchorPoint(Vec2(0.5f, 0.5f));
        image->setPosition(Vec2(size.width / 2, size.height / 2));
        Node::addChild(image, IMAGE_Z);
    }
    setTouchEnabled(true);
    updateLook();
    return true;
}

void Button::updateLook() {
    const bool enabled = isEnabled();
    const bool pressedLook = enabled && isHighlighted();
    // A state without an image of its own falls back to the normal one: a disabled button with no
    // disabled image has both flags false, so normal_ stays visible.
    const bool showDisabled = !enabled && disabled_;
    const bool showPressed = pressedLook && pressed_;
    if (normal_) normal_->setVisible(!showDisabled && !showPressed);
    if (pressed_) pressed_->setVisible(showPressed);
    if (disabled_) disabled_->setVisible(showDisabled);
    // Without a pressed image the button zooms while held.
    const float zoom = (pressedLook && !pressed_ && pressedAction_) ? 1.0f + zoomScale_ : 1.0f;
    // With zoomScale_ at 0.1 a held button gets scale 1.1. Any other state writes 1.0 again, so a
    // scale set on the title from outside lasts only until the next update.
    if (normal_) normal_->setScale(zoom);
    if (title_) title_->setScale(zoom);
}

void Button::onPressStateChanged(bool) {
    updateLook();
}

void Button::onEnabledStateChanged(bool) {
    updateLook();
}

Label* Button::ensureTitle() {
    if (title_) return title_;
    Label* label = Label::create();
    if (!label) return nullptr;
    title_ = label;
    if (!titleFont_.empty()) {
        if (endsWith(titleFont_, ".fnt"))
            label->setBMFontFilePath(titleFont_);
        else
            label->setTTFConfig(titleFont_, titleFontSize_);
    }
    label->setColor(titleColor_);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Size& size = getContentSize();
    label->setPosition(Vec2(size.width / 2, size.height / 2));
    Node::addChild(label, TITLE_Z);
    // A title made while the button is held takes on the zoom at once.
    updateLook();
    return title_;
}

void Button::setTitleText(const std::string& text) {
    if (Label* label = ensureTitle()) label->setString(text);
}

std::string Button::getTitleText() const {
    return title_ ? title_->getString() : std::string();
}

void Button::setTitleFontName(const std::string& fontFile) {
    // Kept even without a label, for ensureTitle to use; an empty name leaves an existing label's
    // font as it is.
    titleFont_ = fontFile;
    if (!title_ || fontFile.empty()) return;
    if (endsWith(fontFile, ".fnt"))
        title_->setBMFontFilePath(fontFile);
    else
        title_->setTTFConfig(fontFile, titleFontSize_);
}

void Button::setTitleFontSize(float size) {
    // Stored for a BMFont too, where it has no effect until a TTF font is set.
    titleFontSize_ = size;
    if (title_ && !titleFont_.empty() && !endsWith(titleFont_, ".fnt"))
        title_->setTTFConfig(titleFont_, size);
}

void Button::setTitleColor(const Color3B& color) {
    titleColor_ = color;
    if (title_) title_->setColor(color);
}

} // namespace engine
