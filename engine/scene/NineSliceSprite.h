#pragma once
// A sprite stretched by nine slices to a preferred size. The default slicing cuts the image in thirds
// each way: corners keep their size, edges stretch along one axis, the centre along both.
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class NineSliceSprite : public Node {
public:
    static NineSliceSprite* create(const std::string& file);
    static NineSliceSprite* createWithSpriteFrameName(const std::string& frameName);
    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithSpriteFrameName(const std::string& frameName);

    // The preferred size is the content size (points).
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    // Insets in points from the image's left, top, right and bottom edges; negative means "thirds".
    void setCapInsets(const Rect& insets) {
        capInsets_ = insets;
        markSceneChanged();
    }
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    const std::string& getResourceName() const { return resourceName_; }

    void draw(DrawContext& context, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) override;

protected:
    GT_CREATE_FRIEND;
    NineSliceSprite();

private:
    RefPtr<SpriteFrame> frame_;
    std::string resourceName_;
    Rect capInsets_{-1, -1, -1, -1};
};

} // namespace engine
