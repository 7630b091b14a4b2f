/*
 * Shows a window onto an inner node that holds the children and is moved by touches or by calls.
 * The inner node's offset normally lies between minOffset() and 0 on each axis. A touch records
 * dragOrigin_, movement beyond the slop turns dragging_ on, dragTo places the content, and the end
 * of the drag lets clampOrBounce bring it back into range. The bounce runs as a tagged action on
 * the inner node, so touches and jumps stop it before they set a position of their own.
 */
#include "engine/ui/ScrollView.h"

#include "engine/actions/MoveTo.h"
#include "engine/events/Touch.h"
#include "engine/scene/DrawContext.h"

#include <algorithm>

namespace engine {

namespace {
// Beyond an end the content follows the finger at half speed while bounce is on.
constexpr float OVERSCROLL_RESISTANCE = 0.5f;
} // namespace

ScrollView* ScrollView::create() {
    return createAutoreleased<ScrollView>();
}

bool ScrollView::init() {
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    inner_ = Node::create();
    if (!inner_) return false;
    inner_->setAnchorPoint(Vec2(0, 0));
    Node::addChild(inner_, 0);
    setTouchEnabled(true);
    return true;
}

// --- children go into the inner container ------------------------------------------------------------

void ScrollView::addChild(Node* child) {
    // Calls made before init has created inner_, and the one that adds inner_ itself, go to the
    // view's own child list; without the second test the container would be added to itself.
    if (!inner_ || child == inner_) return Node::addChild(child);
    inner_->addChild(child);
}

void ScrollView::addChild(Node* child, int localZOrder) {
    if (!inner_ || child == inner_) return Node::addChild(child, localZOrder);
    inner_->addChild(child, localZOrder);
}

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    if (!inner_ || child == inner_) return Node::addChild(child, localZOrder, tag);
    inner_->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!inner_ || child == inner_) return Node::addChild(child, localZOrder, name);
    inner_->addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    if (!inner_ || child == inner_) return Node::removeChild(child, cleanup);
    inner_->removeChild(child, cleanup);
}

void ScrollView::removeAllChildren() {
    // Only the content goes. The container stays, since the geometry and touch code use it without
    // a null check.
    if (inner_) inner_->removeAllChildren();
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    if (inner_) inner_->removeAllChildrenWithCleanup(cleanup);
}

// --- geometry ------------------------------------------------------------------------------------------

void ScrollView::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    // Fits the container to the new viewport and puts the content back at its top. It starts from
    // the current inner size, so a container that grew with the view does not shrink with it
    // again.
    if (inner_) setInnerContainerSize(inner_->getContentSize());
}

void ScrollView::setInnerContainerSize(const Size& size) {
    if (!inner_) return;
    // The content is never smaller than the viewport; it starts with its top at the view's top.
    const Size& view = getContentSize();
    inner_->setContentSize(Size(std::max(size.width, view.width), std::max(size.height, view.height)));
    // With y pointing up, a view 300 high and content 800 high give y = -500, which puts the
    // content's top edge at 300, the view's top.
    inner_->setPosition(Vec2(0, view.height - inner_->getContentSize().height));
}

const Size& ScrollView::getInnerContainerSize() const {
    return inner_->getContentSize();
}

Vec2 ScrollView::minOffset() const {
    const Size& view = getContentSize();
    const Size& content = inner_->getContentSize();
    // The lowest offset on each axis: 300 - 800 = -500 shows the top, and 0 shows the bottom.
    // Capping at 0 keeps the range valid for std::clamp when the content is smaller than the view.
    return {std::min(0.0f, view.width - content.width), std::min(0.0f, view.height - content.height)};
}

void ScrollView::jumpToTop() {
    // A bounce still running would overwrite the new position on its next step.
    inner_->stopActionByTag(BOUNCE_ACTION_TAG);
    inner_->setPosition(Vec2(inner_->getPositionX(), minOffset().y));
}

void ScrollView::jumpToBottom() {
    inner_->stopActionByTag(BOUNCE_ACTION_TAG);
    inner_->setPosition(Vec2(inner_->getPositionX(), 0));
}

void ScrollView::scrollToShow(const Rect& worldBox) {
    const Vec2 low = convertToNodeSpace(worldBox.origin);
    const Vec2 high = convertToNodeSpace(Vec2(worldBox.getMaxX(), worldBox.getMaxY()));
    const Size& view = getContentSize();
    // How far the content moves on one axis to bring [from, to] inside [0, size]; a box larger than the
    // view shows its start (left, or top).
    auto shift = [](float from, float to, float size, bool topFirst) {
        // In a view 300 high, a box from 350 to 400 gives -100 and one from -50 to 20 gives 50. A
        // box from 0 to 500 is too tall, so 300 - 500 = -200 brings its top to the view's top.
        if (to - from > size) return topFirst ? size - to : -from;
        if (from < 0) return -from;
        if (to > size) return size - to;
        return 0.0f;
    };
    const Vec2 min = minOffset();
    Vec2 position = inner_->getPosition();
    // The clamp keeps the content's ends from being pulled inside the view, even if the box then
    // stays partly out of sight.
    if (movesX()) position.x = std::clamp(position.x + shift(low.x, high.x, view.width, false), min.x, 0.0f);
    if (movesY()) position.y = std::clamp(position.y + shift(low.y, high.y, view.height, true), min.y, 0.0f);
    inner_->stopActionByTag(BOUNCE_ACTION_TAG);
    inner_->setPosition(position);
}

Vec2 ScrollView::getInnerContainerPosition() const {
    return inner_->getPosition();
}

void ScrollView::setInnerContainerPosition(const Vec2& position) {
    // The position is taken as given, without a clamp to the scroll range.
    inner_->stopActionByTag(BOUNCE_ACTION_TAG);
    inner_->setPosition(position);
}

bool ScrollView::isScrolling() const {
    // Also true while the content bounces back after the finger has lifted.
    return dragging_ || (inner_ && inner_->getActionByTag(BOUNCE_ACTION_TAG));
}

// --- touches -------------------------------------------------------------------------------------------

bool ScrollView::onTouchBegan(Touch* touch) {
    // Cleared before the widget may refuse the touch, so no drag state carries over from an
    // earlier one.
    dragging_ = false;
    if (!Widget::onTouchBegan(touch)) return false;
    // A touch catches the content in mid-bounce; stopping first makes dragOrigin_ the place where
    // it halted.
    inner_->stopActionByTag(BOUNCE_ACTION_TAG);
    dragOrigin_ = inner_->getPosition();
    return true;
}

void ScrollView::takeOverTouch(Touch* touch) {
    inner_->stopActionByTag(BOUNCE_ACTION_TAG);
    // Measured from where the touch began, so the content catches up with the finger.
    dragOrigin_ = inner_->getPosition();
    // Set directly, so a touch taken over skips the slop test of onTouchMoved.
    dragging_ = true;
    dragTo(touch);
}

void ScrollView::dragTo(const Touch* touch) {
    // Uses the whole travel since the touch began, not the last step, so the resistance is not
    // applied to its own result and moving the finger back retraces the same path.
    const Vec2 travel = touch->getLocation() - touch->getStartLocation();
    const Vec2 low = minOffset();
    auto follow = [this](float origin, float delta, float min, float max) {
        float value = origin + delta;
        if (!bounce_) return std::clamp(value, min, max);
        // With a range of -500 to 0, an origin of 0 and a travel of 40 give 20; an origin of -480
        // and a travel of -60 give -540, eased to -520. With bounce off these stop at 0 and -500.
        if (value > max) value = max + (value - max) * OVERSCROLL_RESISTANCE;
        if (value < min) value = min + (value - min) * OVERSCROLL_RESISTANCE;
        return value;
    };
    Vec2 position = inner_->getPosition();
    if (movesX()) position.x = follow(dragOrigin_.x, travel.x, low.x, 0);
    if (movesY()) position.y = follow(dragOrigin_.y, travel.y, low.y, 0);
    inner_->setPosition(position);
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (direction_ == Direction::NONE) return;
    if (!dragging_) {
        // Small movements still count as a tap. Once past the slop, dragging_ stays on even if the
        // finger returns to its start.
        if (touch->getLocation().distance(touch->getStartLocation()) <= CLICK_SLOP) return;
        dragging_ = true;
    }
    dragTo(touch);
}

void ScrollView::onTouchEnded(Touch* touch) {
    if (!dragging_) {
        Widget::onTouchEnded(touch); // a tap on the view itself
        return;
    }
    dragging_ = false;
    // A drag does not go through Widget::onTouchEnded, so the pressed state has to be cleared
    // here.
    setHighlighted(false);
    clampOrBounce();
}

void ScrollView::onTouchCancelled(Touch* touch) {
    Widget::onTouchCancelled(touch);
    // A cancelled drag settles like a finished one, so the content is not left beyond an end.
    if (dragging_) {
        dragging_ = false;
        clampOrBounce();
    }
}

void ScrollView::clampOrBounce() {
    const Vec2 low = minOffset();
    const Vec2 now = inner_->getPosition();
    const Vec2 rest(std::clamp(now.x, low.x, 0.0f), std::clamp(now.y, low.y, 0.0f));
    if (rest == now) return;
    if (!bounce_) {
        inner_->setPosition(rest);
        return;
    }
    if (Action* back = MoveTo::create(BOUNCE_SECONDS, rest)) {
        // The tag is how isScrolling and the stopActionByTag calls find the bounce.
        back->setTag(BOUNCE_ACTION_TAG);
        inner_->runAction(back);
    }
}

// --- drawing -------------------------------------------------------------------------------------------

void ScrollView::visit(DrawContext& context, const AffineTransform& parentToWorld, uint8_t parentOpacity) {
    if (!isVisible()) return;
    if (!clipping_) {
        Widget::visit(context, parentToWorld, parentOpacity);
        return;
    }
    const Size& view = getContentSize();
    const Rect world =
        parentToWorld.concat(getNodeToParentTransform()).apply(Rect(0, 0, view.width, view.height));
    // The clip must be popped again after the visit, so a return added between the two calls would
    // leave it on for whatever is drawn next.
    context.pushClip(world);
    Widget::visit(context, parentToWorld, parentOpacity);
    context.popClip();
}

} // namespace engine
