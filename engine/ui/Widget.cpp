/*
 * Turns touches into highlight changes and clicks, and gives a touch up to an enclosing scroll
 * view once the finger travels. updateListener keeps a listener registered just while touch is
 * enabled, the node is running and a dispatcher is reachable; enabling touch, entering and exiting
 * all go through it. Began, moved, ended and cancelled then share two pieces of state:
 * highlighted_, without which a release is no click, and dragHandedTo_, which sends the rest of
 * the touch to the scroll view.
 */
#include "engine/ui/Widget.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/ui/ScrollView.h"

#include <algorithm>

namespace engine {

Widget::Widget() = default;

Widget::~Widget() {
    if (listener_ && listener_->isRegistered())
        if (EventDispatcher* dispatcher = getSceneContext() ? getSceneContext()->eventDispatcher() : nullptr)
            dispatcher->removeEventListener(listener_.get());
}

Widget* Widget::create() {
    return createAutoreleased<Widget>();
}

bool Widget::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void Widget::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    updateListener();
}

void Widget::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Drops a press in progress before subclasses hear of the change, so
    // onPressStateChanged(false) comes ahead of onEnabledStateChanged.
    if (!enabled) setHighlighted(false);
    onEnabledStateChanged(enabled);
}

void Widget::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    // Without a listener the value just waits in swallow_, and updateListener applies it when it
    // creates one.
    if (listener_) listener_->setSwallowTouches(swallow);
}

void Widget::updateListener() {
    EventDispatcher* dispatcher = getSceneContext() ? getSceneContext()->eventDispatcher() : nullptr;
    const bool wanted = touchEnabled_ && isRunning() && dispatcher;
    if (wanted && !listener_) {
        listener_ = EventListenerTouchOneByOne::create();
        listener_->setSwallowTouches(swallow_);
        // The listener lives no longer than this widget's registration, which ends in onExit or the
        // destructor, so the raw `this` is safe.
        listener_->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };
        listener_->onTouchMoved = [this](Touch* touch, Event*) { onTouchMoved(touch); };
        listener_->onTouchEnded = [this](Touch* touch, Event*) { onTouchEnded(touch); };
        listener_->onTouchCancelled = [this](Touch* touch, Event*) { onTouchCancelled(touch); };
        dispatcher->addEventListenerWithSceneGraphPriority(listener_.get(), this);
    } else if (!wanted && listener_) {
        if (dispatcher) dispatcher->removeEventListener(listener_.get());
        listener_.reset();
        // A removed listener gets no ended or cancelled call, so a press or handed-over drag still
        // under way is closed here; otherwise the widget would stay highlighted.
        setHighlighted(false);
        dragHandedTo_ = nullptr;
    }
}

void Widget::onEnter() {
    Node::onEnter();
    updateListener();
}

void Widget::onExit() {
    Node::onExit();
    // Comes after Node::onExit so that isRunning() is already false and the listener is dropped.
    updateListener();
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    onPressStateChanged(highlighted);
}

ScrollView* Widget::enclosingScrollView() const {
    // The nearest scroll view decides alone: if its touch is disabled the result is null, even
    // when another one further out could scroll.
    for (Node* p = getParent(); p; p = p->getParent())
        if (auto* scroll = dynamic_cast<ScrollView*>(p)) return scroll->isTouchEnabled() ? scroll : nullptr;
    return nullptr;
}

Rect Widget::getTouchRect() const {
    const Size& size = getContentSize();
    const float w = std::max(size.width, minimumTouch_.width);
    const float h = std::max(size.height, minimumTouch_.height);
    // Extra size is split evenly on both sides, so the origin can be negative: 40 x 30 content
    // with a 60 x 60 minimum gives origin (-10, -15) and size 60 x 60.
    return Rect((size.width - w) / 2, (size.height - h) / 2, w, h);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    if (!getTouchRect().containsPoint(convertToNodeSpace(worldPoint))) return false;
    // Outside a clipping scroll view's viewport nothing of it can be touched.
    for (Node* p = getParent(); p; p = p->getParent()) {
        auto* scroll = dynamic_cast<ScrollView*>(p);
        // A scroll view that does not clip sets no limit, but the walk goes on, since one further
        // out may.
        if (!scroll || !scroll->isClippingEnabled()) continue;
        const Size& view = scroll->getContentSize();
        if (!Rect(0, 0, view.width, view.height).containsPoint(scroll->convertToNodeSpace(worldPoint)))
            return false;
    }
    return true;
}

namespace {
bool visibleWithParents(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}
} // namespace

bool Widget::onTouchBegan(Touch* touch) {
    // Forgets any scroll view left from an earlier touch before this one is judged.
    dragHandedTo_ = nullptr;
    if (!enabled_ || !visibleWithParents(this) || !hitTest(touch->getLocation())) return false;
    setHighlighted(true);
    return true;
}

void Widget::onTouchMoved(Touch* touch) {
    if (dragHandedTo_) {
        // The cast to Widget is for access only: ScrollView declares these handlers protected,
        // while the virtual call still runs its override.
        static_cast<Widget*>(dragHandedTo_)->onTouchMoved(touch);
        return;
    }
    // Inside a scroll view a finger that travels is scrolling: the click is off and the view drags.
    if (ScrollView* scroll = enclosingScrollView()) {
        // Measured from where the touch started, not from the last move; exactly 10 points still
        // counts as a press.
        if (touch->getLocation().distance(touch->getStartLocation()) > CLICK_SLOP) {
            setHighlighted(false);
            RefPtr<Node> keep(scroll);
            scroll->takeOverTouch(touch);
            dragHandedTo_ = scroll;
            return;
        }
    }
    // Sliding off the touch area ends the highlight and sliding back restores it, so the click
    // depends on where the finger is at release.
    setHighlighted(hitTest(touch->getLocation()));
}

void Widget::onTouchEnded(Touch* touch) {
    RefPtr<Widget> keep(this); // the click handler may remove this widget
    if (ScrollView* scroll = dragHandedTo_) {
        // Cleared before the call so that this widget no longer refers to the scroll view,
        // whatever its handler does.
        dragHandedTo_ = nullptr;
        RefPtr<Node> keepScroll(scroll);
        static_cast<Widget*>(scroll)->onTouchEnded(touch);
        return;
    }
    // Worked out before the highlight is cleared, because it needs highlighted_; the handler then
    // runs with the widget already unpressed.
    const bool click = highlighted_ && enabled_ && hitTest(touch->getLocation());
    setHighlighted(false);
    if (click) fireClick();
}

void Widget::onTouchCancelled(Touch* touch) {
    if (ScrollView* scroll = dragHandedTo_) {
        dragHandedTo_ = nullptr;
        RefPtr<Node> keepScroll(scroll);
        static_cast<Widget*>(scroll)->onTouchCancelled(touch);
    }
    setHighlighted(false);
}

void Widget::fireClick() {
    if (clickCallback_) {
        // Copy: the callback may replace itself.
        ClickCallback callback = clickCallback_;
        callback(this);
    }
}

} // namespace engine
