/*
 * Pairs a named pixel rectangle with its texture, which the frame keeps referenced for as long as
 * it lives.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/scene/SceneContext.h"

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
    // A 64-pixel side at scale factor 2 gives 32 points.
    return rect_.size / SceneContext::scaleFactorOf(texture_ ? texture_->getSceneContext() : nullptr);
}

} // namespace engine
