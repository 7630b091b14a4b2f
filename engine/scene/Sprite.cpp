#include "engine/scene/Sprite.h"

#include "engine/base/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Renderer.h"
#include "engine/scene/DrawContext.h"

namespace engine {

Sprite::Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Sprite* Sprite::create() {
    return createAutoreleased<Sprite>();
}

Sprite* Sprite::create(const std::string& file) {
    return createAutoreleasedWith<Sprite>(&Sprite::initWithFile, file);
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    return createAutoreleasedWith<Sprite>(&Sprite::initWithSpriteFrameName, frameName);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createAutoreleasedWith<Sprite>(&Sprite::initWithSpriteFrame, frame);
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    Sprite* sprite = create();
    if (sprite && texture) sprite->setTexture(texture);
    return sprite;
}

bool Sprite::init() {
    return Node::init();
}

bool Sprite::initWithFile(const std::string& file) {
    if (!init()) return false;
    setTexture(file);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    if (!init()) return false;
    setSpriteFrame(frameName);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!init()) return false;
    setSpriteFrame(frame);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    frame_ = frame;
    markSceneChanged();
    if (frame) {
        resourceName_ = frame->getName();
        textureRect_ = frame->getRectInPixels();
        setContentSize(frame->getOriginalSize());
    } else {
        textureRect_ = Rect();
        setContentSize(Size());
    }
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = nullptr;
    if (Engine* engine = Engine::current())
        frame = engine->spriteFrameCache().getSpriteFrameByName(frameName);
    if (!frame) GT_LOGE("Sprite", "sprite frame not found: '%s'", frameName.c_str());
    setSpriteFrame(frame);
    resourceName_ = frameName;
}

void Sprite::setTexture(const std::string& file) {
    Texture* texture = nullptr;
    if (Engine* engine = Engine::current()) {
        texture = engine->textureCache().addImage(file); // logs one line when missing
    } else {
        GT_LOGE("Sprite", "cannot load '%s' without an engine", file.c_str());
    }
    setTexture(texture);
    resourceName_ = file;
}

void Sprite::setTexture(Texture* texture) {
    if (!texture) {
        setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
        return;
    }
    const Rect whole(0, 0, static_cast<float>(texture->getPixelsWide()),
                     static_cast<float>(texture->getPixelsHigh()));
    setSpriteFrame(SpriteFrame::create(texture, whole, texture->getPath()));
}

void Sprite::setTextureRect(const Rect& rectInPixels) {
    if (!frame_) return;
    textureRect_ = rectInPixels;
    float factor = 1;
    if (Engine* engine = Engine::current()) factor = engine->getContentScaleFactor();
    if (factor <= 0) factor = 1;
    setContentSize(rectInPixels.size / factor);
}

void Sprite::draw(DrawContext& context, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) {
    if (!frame_) return;
    Texture* texture = frame_->getTexture();
    const Size& size = getContentSize();
    if (!texture || size.width <= 0 || size.height <= 0 || displayedOpacity == 0) return;
    context.bindTexture(*texture);

    const float texW = static_cast<float>(texture->getPixelsWide());
    const float texH = static_cast<float>(texture->getPixelsHigh());
    float u0 = textureRect_.getMinX() / texW, u1 = textureRect_.getMaxX() / texW;
    float vTop = textureRect_.getMinY() / texH, vBottom = textureRect_.getMaxY() / texH;
    if (flippedX_) std::swap(u0, u1);
    if (flippedY_) std::swap(vTop, vBottom);

    const Color4B color(getColor(), displayedOpacity);
    const Vertex corners[4] = {
        {nodeToWorld.apply(Vec2(0, 0)), Vec2(u0, vBottom), color},
        {nodeToWorld.apply(Vec2(size.width, 0)), Vec2(u1, vBottom), color},
        {nodeToWorld.apply(Vec2(size.width, size.height)), Vec2(u1, vTop), color},
        {nodeToWorld.apply(Vec2(0, size.height)), Vec2(u0, vTop), color},
    };
    context.renderer().drawQuad(texture->getId(), corners, texture->getPath());
    ++context.drawCalls;
}

} // namespace engine
