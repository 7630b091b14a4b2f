/*
 * Draws one image as a grid of up to nine quads, so that its borders keep their size while the
 * middle stretches. An init method looks up a sprite frame through the scene context and takes the
 * content size from it. At draw time the insets and the current content size are cut into spans,
 * on the node side in points and on the image side in pixels, and each pair of spans gives one
 * quad. Nothing is cached between draws, so a new size or new insets need no rebuild.
 */
#include "engine/scene/NineSliceSprite.h"

#include "engine/base/Log.h"
#include "engine/scene/DrawContext.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

#include <algorithm>

namespace engine {

namespace {

// Splits `total` points into three spans with the ends `first` and `last` kept when they fit, shrunk in
// proportion when the total is smaller than both ends together.
void splitSpan(float total, float first, float last, float out[3]) {
    const float ends = first + last;
    // With total 30, first 20 and last 40, k is 0.5 and the spans become 10, 0 and 20. The second
    // test prevents a division by zero when both ends are 0 and the total is negative.
    if (ends > total && ends > 0) {
        const float k = total / ends;
        first *= k;
        last *= k;
    }
    out[0] = first;
    // The clamp absorbs a tiny negative remainder that float rounding can leave after shrinking.
    out[1] = std::max(0.0f, total - first - last);
    out[2] = last;
}

} // namespace

NineSliceSprite::NineSliceSprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

NineSliceSprite* NineSliceSprite::create(const std::string& file) {
    return createAutoreleasedWith<NineSliceSprite>(&NineSliceSprite::initWithFile, file);
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrameName(const std::string& frameName) {
    return createAutoreleasedWith<NineSliceSprite>(&NineSliceSprite::initWithSpriteFrameName, frameName);
}

bool NineSliceSprite::init() {
    return Node::init();
}

bool NineSliceSprite::initWithFile(const std::string& file) {
    if (!init()) return false;
    resourceName_ = file;
    TextureCache* textures = getSceneContext() ? getSceneContext()->textureCache() : nullptr;
    Texture* texture = textures ? textures->addImage(file) : nullptr; // logs when missing
    // A missing texture does not fail the init: the node exists without a frame, keeps its content
    // size and draws nothing. Callers that need to know can check getSpriteFrame().
    if (texture) {
        const Rect whole(0, 0, static_cast<float>(texture->getPixelsWide()),
                         static_cast<float>(texture->getPixelsHigh()));
        frame_ = SpriteFrame::create(texture, whole, file);
        if (frame_) setContentSize(frame_->getOriginalSize());
    }
    return true;
}

bool NineSliceSprite::initWithSpriteFrameName(const std::string& frameName) {
    if (!init()) return false;
    resourceName_ = frameName;
    SpriteFrameCache* frames = getSceneContext() ? getSceneContext()->spriteFrameCache() : nullptr;
    frame_ = frames ? frames->getSpriteFrameByName(frameName) : nullptr;
    if (frame_) {
        setContentSize(frame_->getOriginalSize());
    } else {
        GT_LOGE("NineSliceSprite", "sprite frame not found: '%s'", frameName.c_str());
    }
    return true;
}

void NineSliceSprite::draw(DrawContext& context, const AffineTransform& nodeToWorld,
                           uint8_t displayedOpacity) {
    if (!frame_ || !frame_->getTexture() || displayedOpacity == 0) return;
    const Size& size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    Texture& texture = *frame_->getTexture();
    context.bindTexture(texture);

    const float factor = SceneContext::scaleFactorOf(getSceneContext());
    const Rect& src = frame_->getRectInPixels();
    const Size imagePoints = src.size / factor;
    // Insets in points: left, top, right, bottom; thirds of the image unless set.
    const float left = capInsets_.origin.x >= 0 ? capInsets_.origin.x : imagePoints.width / 3;
    // Each edge falls back to a third on its own. An inset of 0 is a real value: its span is
    // empty, and the loop below skips that row or column.
    const float top = capInsets_.origin.y >= 0 ? capInsets_.origin.y : imagePoints.height / 3;
    const float right = capInsets_.size.width >= 0 ? capInsets_.size.width : imagePoints.width / 3;
    const float bottom = capInsets_.size.height >= 0 ? capInsets_.size.height : imagePoints.height / 3;

    // Destination spans (points, left to right and bottom to top) and source spans (pixels, left to
    // right and top to bottom).
    float dstX[3], dstY[3], srcX[3], srcY[3];
    // For an image 90 pixels wide at factor 2 (45 points) with default insets, a content width of
    // 200 gives 15, 170 and 15 points, fed from three source spans of 30 pixels.
    splitSpan(size.width, left, right, dstX);
    // Bottom comes first here and top comes first for srcY, because node space counts upwards and
    // image rows count downwards.
    splitSpan(size.height, bottom, top, dstY);
    // Insets larger than the image are cut to it, and splitSpan then shrinks the pair together: 40
    // and 40 pixels on a 60 pixel image become 30, 0 and 30.
    splitSpan(src.size.width, std::min(left * factor, src.size.width),
              std::min(right * factor, src.size.width), srcX);
    splitSpan(src.size.height, std::min(top * factor, src.size.height),
              std::min(bottom * factor, src.size.height), srcY);

    const float texW = static_cast<float>(texture.getPixelsWide());
    const float texH = static_cast<float>(texture.getPixelsHigh());
    const Color4B color(getColor(), displayedOpacity);

    float y = 0;
    for (int row = 0; row < 3; ++row) { // bottom row first
        const float h = dstY[row];
        // Source row 2 - row counted from the top of the image.
        float srcTop = src.getMinY();
        // Row 0 skips the top and middle spans and so reads the bottom of the image; row 2 skips
        // nothing.
        for (int r = 0; r < 2 - row; ++r)
            srcTop += srcY[r];
        const float srcH = srcY[2 - row];
        float x = 0;
        float srcLeft = src.getMinX();
        for (int col = 0; col < 3; ++col) {
            const float w = dstX[col];
            if (w > 0 && h > 0 && srcX[col] > 0 && srcH > 0) {
                const float u0 = srcLeft / texW, u1 = (srcLeft + srcX[col]) / texW;
                const float v0 = srcTop / texH, v1 = (srcTop + srcH) / texH;
                // The lower corners take v1, the lower edge of the source slice, which keeps the
                // image upright.
                const Vertex corners[4] = {
                    {nodeToWorld.apply(Vec2(x, y)), Vec2(u0, v1), color},
                    {nodeToWorld.apply(Vec2(x + w, y)), Vec2(u1, v1), color},
                    {nodeToWorld.apply(Vec2(x + w, y + h)), Vec2(u1, v0), color},
                    {nodeToWorld.apply(Vec2(x, y + h)), Vec2(u0, v0), color},
                };
                context.renderer().drawQuad(texture.getId(), corners, texture.getPath());
                ++context.drawCalls;
            }
            // Both cursors advance even when the slice was skipped, so the following columns stay
            // in place.
            x += w;
            srcLeft += srcX[col];
        }
        y += h;
    }
}

} // namespace engine
