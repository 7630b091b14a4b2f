#include "engine/scene/SpriteFrame.h"

#include "engine/runtime/Engine.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rectInPixels, const std::string& name) {
    return createAutoreleased<SpriteFrame>(texture, rectInPixels, name);
}

bool SpriteFrame::init(Texture* texture, const Rect& rectInPixels, const std::string& name) {
    if (!texture) return false;
    texture_ = texture;
    rect_ = rectInPixels;
    name_ = name;
    return true;
}

Size SpriteFrame::getOriginalSize() const {
    float factor = 1;
    if (Engine* engine = Engine::current()) factor = engine->getContentScaleFactor();
    if (factor <= 0) factor = 1;
    return rect_.size / factor;
}

} // namespace engine
