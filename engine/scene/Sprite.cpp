#include "engine/scene/Sprite.h"

#include "engine/base/Log.h"
#include "engine/scene/DrawContext.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include <algorithm>
#include <cmath>
#include <vector>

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
    if (SpriteFrameCache* frames = getSceneContext() ? getSceneContext()->spriteFrameCache() : nullptr)
        frame = frames->getSpriteFrameByName(frameName);
    if (!frame) GT_LOGE("Sprite", "sprite frame not found: '%s'", frameName.c_str());
    setSpriteFrame(frame);
    resourceName_ = frameName;
}

void Sprite::setTexture(const std::string& file) {
    Texture* texture = nullptr;
    if (TextureCache* textures = getSceneContext() ? getSceneContext()->textureCache() : nullptr) {
        texture = textures->addImage(file); // logs one line when missing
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
    setContentSize(rectInPixels.size / SceneContext::scaleFactorOf(getSceneContext()));
}

namespace {

// One piece of a texture rectangle along one axis, within a single copy of the image (pixels).
struct Span {
    float from, to;       // in the rectangle's own coordinates
    float texFrom, texTo; // the same piece within the image, 0 .. image size
};

// More copies than this along one axis are not drawn: a rectangle that large is a mistake, not art.
constexpr int MAX_REPEATS = 256;

// Splits [from, to) at every multiple of `period` (the image size); a range inside the image is one
// piece with the image's own coordinates.
std::vector<Span> repeatSpans(float from, float to, float period) {
    std::vector<Span> spans;
    if (from >= 0 && to <= period) {
        spans.push_back({from, to, from, to});
        return spans;
    }
    float start = from;
    while (start < to && static_cast<int>(spans.size()) < MAX_REPEATS) {
        const float copy = std::floor(start / period) * period;
        const float end = std::min(to, copy + period);
        if (end <= start) break; // no progress (float precision at huge offsets)
        spans.push_back({start, end, start - copy, end - copy});
        start = end;
    }
    return spans;
}

} // namespace

void Sprite::draw(DrawContext& context, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) {
    if (!frame_) return;
    Texture* texture = frame_->getTexture();
    const Size& size = getContentSize();
    if (!texture || size.width <= 0 || size.height <= 0 || displayedOpacity == 0) return;
    context.bindTexture(*texture);

    const float texW = static_cast<float>(texture->getPixelsWide());
    const float texH = static_cast<float>(texture->getPixelsHigh());
    const float rectW = textureRect_.size.width, rectH = textureRect_.size.height;
    if (texW <= 0 || texH <= 0 || rectW <= 0 || rectH <= 0) return;
    const Color4B color(getColor(), displayedOpacity);

    // A rectangle that runs past the image repeats it: drawn as one quad per whole or partial copy, so
    // every backend shows the repeat whether or not it wraps texture coordinates itself.
    const std::vector<Span> columns = repeatSpans(textureRect_.getMinX(), textureRect_.getMaxX(), texW);
    const std::vector<Span> rows = repeatSpans(textureRect_.getMinY(), textureRect_.getMaxY(), texH);
    for (const Span& row : rows) {
        // Texture rows run down from the top; the node's y runs up from the bottom.
        const float yTop = size.height * (1.0f - (row.from - textureRect_.getMinY()) / rectH);
        const float yBottom = size.height * (1.0f - (row.to - textureRect_.getMinY()) / rectH);
        const float vTop = row.texFrom / texH, vBottom = row.texTo / texH;
        for (const Span& column : columns) {
            float x0 = size.width * (column.from - textureRect_.getMinX()) / rectW;
            float x1 = size.width * (column.to - textureRect_.getMinX()) / rectW;
            const float u0 = column.texFrom / texW, u1 = column.texTo / texW;
            // A flip mirrors the corners, which turns every copy and their order around.
            if (flippedX_) {
                x0 = size.width - x0;
                x1 = size.width - x1;
            }
            const float y0 = flippedY_ ? size.height - yBottom : yBottom;
            const float y1 = flippedY_ ? size.height - yTop : yTop;
            const Vertex corners[4] = {
                {nodeToWorld.apply(Vec2(x0, y0)), Vec2(u0, vBottom), color},
                {nodeToWorld.apply(Vec2(x1, y0)), Vec2(u1, vBottom), color},
                {nodeToWorld.apply(Vec2(x1, y1)), Vec2(u1, vTop), color},
                {nodeToWorld.apply(Vec2(x0, y1)), Vec2(u0, vTop), color},
            };
            context.renderer().drawQuad(texture->getId(), corners, texture->getPath());
            ++context.drawCalls;
        }
    }
}

} // namespace engine
