#pragma once
// A textured quad: a whole image file or one sheet frame. A missing image gives an empty sprite
// (content size 0, draws nothing) and one log line, never a crash.
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // The whole texture (e.g. one taken from the TextureCache); null texture gives an empty sprite.
    static Sprite* createWithTexture(Texture* texture);
    bool init() override;
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithSpriteFrameName(const std::string& frameName);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);

    // Swaps the image; the content size becomes the frame's size.
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    void setTexture(const std::string& file);
    void setTexture(Texture* texture);
    // The part of the texture shown, in pixels (origin top-left); the content size follows it. A rectangle
    // that runs past the image repeats it (drawn as one quad per copy, so on every backend).
    void setTextureRect(const Rect& rectInPixels);
    const Rect& getTextureRect() const { return textureRect_; }
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    // The frame name, or the file name for a sprite made from a file (used by scene dumps).
    const std::string& getResourceName() const { return resourceName_; }

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }

    void draw(DrawContext& context, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) override;

protected:
    GT_CREATE_FRIEND;
    Sprite();

private:
    RefPtr<SpriteFrame> frame_;
    std::string resourceName_;
    Rect textureRect_;
    bool flippedX_ = false;
    bool flippedY_ = false;
};

} // namespace engine
