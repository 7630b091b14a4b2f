#pragma once
// A widget with normal, pressed and disabled images and an optional title. While pressed it shows the
// pressed image, or zooms by 10% when it has none.
#include "engine/ui/Widget.h"

#include <string>

namespace engine {

class Label;
class Sprite;

class Button : public Widget {
public:
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "", TextureResType type = TextureResType::LOCAL);
    using Widget::init;
    bool init(const std::string& normalImage, const std::string& selectedImage,
              const std::string& disableImage, TextureResType type);

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    // A BMFont or TTF file; size in points (TTF only).
    void setTitleFontName(const std::string& fontFile);
    void setTitleFontSize(float size);
    void setTitleColor(const Color3B& color);
    Label* getTitleLabel() const { return title_; }
    void setZoomScale(float scale) { zoomScale_ = scale; }
    void setPressedActionEnabled(bool enabled) { pressedAction_ = enabled; }
    const std::string& getNormalImageName() const { return normalName_; }

protected:
    Button() = default;
    GT_CREATE_FRIEND;
    void onPressStateChanged(bool highlighted) override;
    void onEnabledStateChanged(bool enabled) override;

private:
    Label* ensureTitle();
    void updateLook();

    Sprite* normal_ = nullptr;   // child
    Sprite* pressed_ = nullptr;  // child or null
    Sprite* disabled_ = nullptr; // child or null
    Label* title_ = nullptr;     // child or null
    std::string normalName_;
    std::string titleFont_;
    float titleFontSize_ = 24;
    Color3B titleColor_ = Color3B::WHITE;
    float zoomScale_ = 0.1f;
    bool pressedAction_ = true;
};

} // namespace engine
