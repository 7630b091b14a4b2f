/*
 * Shows one image through a single sprite child and takes its own size from that sprite. Loading
 * again replaces the sprite.
 */
#include "engine/ui/ImageView.h"

#include "engine/scene/Sprite.h"

namespace engine {

ImageView* ImageView::create(const std::string& image, TextureResType type) {
    return createAutoreleased<ImageView>(image, type);
}

bool ImageView::init(const std::string& image, TextureResType type) {
    if (!Widget::init()) return false;
    if (!image.empty()) loadTexture(image, type);
    return true;
}

void ImageView::loadTexture(const std::string& image, TextureResType type) {
    // The old sprite goes before the new one is made, so a failed load leaves the view with no
    // image and a default Size, while resourceName_ still holds the requested name.
    if (sprite_) {
        Node::removeChild(sprite_, true);
        sprite_ = nullptr;
    }
    resourceName_ = image;
    Sprite* sprite =
        type == TextureResType::PLIST ? Sprite::createWithSpriteFrameName(image) : Sprite::create(image);
    if (!sprite) {
        setContentSize(Size());
        return;
    }
    sprite_ = sprite;
    // The widget is as large as its image; the image fills it.
    const Size size = sprite->getContentSize();
    setContentSize(size);
    sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    sprite->setPosition(Vec2(size.width / 2, size.height / 2));
    Node::addChild(sprite, -1);
}

} // namespace engine
