#pragma once
// A clipped viewport over an inner container that a finger drags (vertical by default), with bounce
// back at the ends when enabled. Children added with addChild go into the inner container.
#include "engine/ui/Widget.h"

namespace engine {

class ScrollView : public Widget {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };

    static ScrollView* create();
    bool init() override;

    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    Node* getInnerContainer() const { return inner_; }
    void setBounceEnabled(bool enabled) { bounce_ = enabled; }
    bool isBounceEnabled() const { return bounce_; }
    // No scroll bar is drawn; the call is accepted so that callers may ask for none.
    void setScrollBarEnabled(bool /*enabled*/) {}
    void setClippingEnabled(bool enabled) { clipping_ = enabled; }
    bool isClippingEnabled() const { return clipping_; }
    void jumpToTop();
    void jumpToBottom();
    // Inner container offset (its position).
    Vec2 getInnerContainerPosition() const;
    void setInnerContainerPosition(const Vec2& position);
    // Moves the inner container the least distance (within its range) so that `worldBox` lies inside the
    // view: a control reached by the keyboard or a screen reader comes into sight.
    void scrollToShow(const Rect& worldBox);
    // Something is moving: a drag or the bounce back.
    bool isScrolling() const;

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void setContentSize(const Size& size) override;

    void visit(DrawContext& context, const AffineTransform& parentToWorld, uint8_t parentOpacity) override;

protected:
    ScrollView() = default;
    GT_CREATE_FRIEND;
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

private:
    friend class Widget;
    // A child widget's touch travelled beyond the click slop: the view drags from now on.
    void takeOverTouch(Touch* touch);
    void dragTo(const Touch* touch);
    // After a drag: back inside the scroll range, animated when bounce is on.
    void clampOrBounce();
    // The inner container offsets the content may rest at (min <= 0 = max on each axis).
    Vec2 minOffset() const;
    bool movesX() const { return direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH; }
    bool movesY() const { return direction_ == Direction::VERTICAL || direction_ == Direction::BOTH; }

    static constexpr int BOUNCE_ACTION_TAG = 0x5c011;
    static constexpr float BOUNCE_SECONDS = 0.2f;

    Node* inner_ = nullptr; // child
    Direction direction_ = Direction::VERTICAL;
    bool bounce_ = false;
    bool clipping_ = true;
    bool dragging_ = false;
    Vec2 dragOrigin_; // inner container position the current drag is measured from
};

} // namespace engine
