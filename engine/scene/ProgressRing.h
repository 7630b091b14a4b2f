#pragma once
// A radial progress display: the sprite is revealed clockwise from 12 o'clock up to the percentage.
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

class ProgressRing : public Node {
public:
    static ProgressRing* create(Sprite* sprite);
    using Node::init;
    bool init(Sprite* sprite);

    // 0..100, clamped.
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    Sprite* getSprite() const { return sprite_.get(); }

    void draw(DrawContext& context, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) override;

protected:
    GT_CREATE_FRIEND;
    ProgressRing() = default;
    // ProgressFromTo sets the percentage through here.
    void setActionPercentage(float percentage) override { setPercentage(percentage); }

private:
    RefPtr<Sprite> sprite_;
    float percentage_ = 0;
};

} // namespace engine
