/*
 * Draws a sprite's frame as a pie-shaped sector: draw turns the percentage into a sweep angle,
 * walks the border of the content box up to that angle and sends a fan of triangles around the
 * centre to the renderer. The sprite lends its frame, colour and opacity, read again at each draw,
 * while the content size is copied from it once, in init.
 */
#include "engine/scene/ProgressRing.h"

#include "engine/scene/DrawContext.h"
#include "engine/scene/Renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace engine {

namespace {

// Where the ray from the centre of a w x h box at `angle` (radians, clockwise from 12 o'clock) leaves it.
Vec2 borderPoint(float w, float h, double angle) {
    const double dx = std::sin(angle), dy = std::cos(angle);
    const double hx = w / 2.0, hy = h / 2.0;
    // t is the distance along the ray to whichever side line it meets first. An axis with almost
    // no component is skipped to avoid dividing by zero; sine and cosine are never both that
    // small, so t ends finite.
    double t = std::numeric_limits<double>::infinity();
    if (std::abs(dx) > 1e-9) t = std::min(t, hx / std::abs(dx));
    if (std::abs(dy) > 1e-9) t = std::min(t, hy / std::abs(dy));
    return {static_cast<float>(hx + dx * t), static_cast<float>(hy + dy * t)};
}

} // namespace

ProgressRing* ProgressRing::create(Sprite* sprite) {
    return createAutoreleased<ProgressRing>(sprite);
}

bool ProgressRing::init(Sprite* sprite) {
    if (!Node::init() || !sprite) return false;
    sprite_ = sprite;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(sprite->getContentSize());
    return true;
}

void ProgressRing::setPercentage(float percentage) {
    // NaN would pass through std::clamp unchanged and slip by the percentage test in draw.
    if (std::isnan(percentage)) percentage = 0;
    percentage_ = std::clamp(percentage, 0.0f, 100.0f);
    markSceneChanged();
}

void ProgressRing::draw(DrawContext& context, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) {
    if (!sprite_ || percentage_ <= 0 || displayedOpacity == 0) return;
    SpriteFrame* frame = sprite_->getSpriteFrame();
    if (!frame || !frame->getTexture()) return;
    const Size& size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    Texture& texture = *frame->getTexture();
    context.bindTexture(texture);

    const Rect& src = frame->getRectInPixels();
    const float texW = static_cast<float>(texture.getPixelsWide());
    const float texH = static_cast<float>(texture.getPixelsHigh());
    const Color3B& ringColor = getColor();
    const Color3B& spriteColor = sprite_->getColor();
    const Color4B color(static_cast<uint8_t>(ringColor.r * spriteColor.r / 255),
                        static_cast<uint8_t>(ringColor.g * spriteColor.g / 255),
                        static_cast<uint8_t>(ringColor.b * spriteColor.b / 255),
                        static_cast<uint8_t>(displayedOpacity * sprite_->getOpacity() / 255));

    auto vertexAt = [&](Vec2 local) {
        const float u = (src.getMinX() + local.x / size.width * src.size.width) / texW;
        // Turned over because local y runs up while texture rows run down.
        const float v = (src.getMinY() + (1.0f - local.y / size.height) * src.size.height) / texH;
        return Vertex{nodeToWorld.apply(local), Vec2(u, v), color};
    };

    // The swept outline: 12 o'clock, each corner passed (clockwise: top-right, bottom-right,
    // bottom-left, top-left), then the end of the sweep.
    const double sweep = percentage_ / 100.0 * 2.0 * std::numbers::pi;
    // In a square the corners lie at 45, 135, 225 and 315 degrees. At 50 percent the sweep is 180,
    // so two corners are passed and the outline has four points: three triangles, nine vertices.
    const double cornerAngle[4] = {std::atan2(size.width, size.height),
                                   std::numbers::pi - std::atan2(size.width, size.height),
                                   std::numbers::pi + std::atan2(size.width, size.height),
                                   2.0 * std::numbers::pi - std::atan2(size.width, size.height)};
    const Vec2 corners[4] = {{size.width, size.height}, {size.width, 0}, {0, 0}, {0, size.height}};
    // The start, up to four corners and the end make at most six points, hence five triangles and
    // the 15 vertices below.
    Vec2 outline[6];
    int count = 0;
    outline[count++] = Vec2(size.width / 2, size.height);
    for (int i = 0; i < 4; ++i)
        if (cornerAngle[i] < sweep) outline[count++] = corners[i];
    // A full ring ends on exactly the point it started from, with no rounding in between.
    outline[count++] =
        percentage_ >= 100 ? Vec2(size.width / 2, size.height) : borderPoint(size.width, size.height, sweep);

    const Vec2 centre(size.width / 2, size.height / 2);
    Vertex vertices[15];
    int n = 0;
    for (int i = 0; i + 1 < count; ++i) {
        vertices[n++] = vertexAt(centre);
        vertices[n++] = vertexAt(outline[i]);
        vertices[n++] = vertexAt(outline[i + 1]);
    }
    if (n == 0) return;
    context.renderer().drawTriangles(texture.getId(), vertices, n, texture.getPath());
    ++context.drawCalls;
}

} // namespace engine
