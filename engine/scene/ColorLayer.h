#pragma once
// A layer filled with one colour (its opacity is the colour's alpha).
#include "engine/scene/Layer.h"

namespace engine {

class ColorLayer : public Layer {
public:
    // The visible size of the engine.
    static ColorLayer* create(const Color4B& color);
    static ColorLayer* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void draw(DrawContext& context, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) override;

protected:
    GT_CREATE_FRIEND;
    ColorLayer();
};

} // namespace engine
