#pragma once
// A rectangle of a texture, in pixels (origin top-left of the image).
#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Texture.h"

#include <string>

namespace engine {

class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture* texture, const Rect& rectInPixels, const std::string& name);
    bool init(Texture* texture, const Rect& rectInPixels, const std::string& name);

    Texture* getTexture() const { return texture_.get(); }
    const Rect& getRectInPixels() const { return rect_; }
    // Size in points.
    Size getOriginalSize() const;
    const std::string& getName() const { return name_; }

protected:
    GT_CREATE_FRIEND;
    SpriteFrame() = default;

private:
    RefPtr<Texture> texture_;
    Rect rect_;
    std::string name_;
};

} // namespace engine
