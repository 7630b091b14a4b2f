#pragma once
// A widget showing one image (a file or a sheet frame).
#include "engine/ui/Widget.h"

#include <string>

namespace engine {

class Sprite;

class ImageView : public Widget {
public:
    static ImageView* create(const std::string& image, TextureResType type = TextureResType::LOCAL);
    using Widget::init;
    bool init(const std::string& image, TextureResType type);
    void loadTexture(const std::string& image, TextureResType type = TextureResType::LOCAL);
    Sprite* getRenderer() const { return sprite_; }
    const std::string& getResourceName() const { return resourceName_; }

protected:
    ImageView() = default;
    GT_CREATE_FRIEND;

private:
    Sprite* sprite_ = nullptr; // child
    std::string resourceName_;
};

} // namespace engine
