/*
 * Fills the node's rectangle with one solid colour. Both create overloads and init end in the
 * initWithColor that takes a size, which splits the colour: red, green and blue become the node's
 * colour and alpha its opacity. draw joins them again, with the opacity passed to it as alpha, and
 * submits one untextured quad.
 */
#include "engine/scene/ColorLayer.h"

#include "engine/scene/DrawContext.h"
#include "engine/scene/Renderer.h"

namespace engine {

ColorLayer::ColorLayer() = default;

ColorLayer* ColorLayer::create(const Color4B& color) {
    using InitWithColor = bool (ColorLayer::*)(const Color4B&);
    // initWithColor is overloaded, so the cast picks which one the member pointer means.
    return createAutoreleasedWith<ColorLayer>(static_cast<InitWithColor>(&ColorLayer::initWithColor), color);
}

ColorLayer* ColorLayer::create(const Color4B& color, float width, float height) {
    using InitWithColorAndSize = bool (ColorLayer::*)(const Color4B&, float, float);
    return createAutoreleasedWith<ColorLayer>(static_cast<InitWithColorAndSize>(&ColorLayer::initWithColor),
                                              color, width, height);
}

bool ColorLayer::init() {
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool ColorLayer::initWithColor(const Color4B& color) {
    Size size;
    // Without a scene context the size stays as Size's default constructor leaves it.
    if (SceneContext* context = getSceneContext()) size = context->visibleSize();
    return initWithColor(color, size.width, size.height);
}

bool ColorLayer::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

void ColorLayer::draw(DrawContext& context, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) {
    const Size& size = getContentSize();
    if (size.width <= 0 || size.height <= 0 || displayedOpacity == 0) return;
    const Color4B color(getColor(), displayedOpacity);
    // The corners run around the rectangle from the origin; the opaque-rectangle test in
    // DrawContext.cpp relies on this order.
    const Vertex corners[4] = {
        {nodeToWorld.apply(Vec2(0, 0)), Vec2(0, 1), color},
        {nodeToWorld.apply(Vec2(size.width, 0)), Vec2(1, 1), color},
        {nodeToWorld.apply(Vec2(size.width, size.height)), Vec2(1, 0), color},
        {nodeToWorld.apply(Vec2(0, size.height)), Vec2(0, 0), color},
    };
    context.renderer().drawQuad(0, corners, "");
    ++context.drawCalls;
}

} // namespace engine
