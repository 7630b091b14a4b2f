#pragma once
// A touchable node. When touch is enabled it registers a swallowing one-by-one touch listener with
// scene-graph priority; a touch that begins and ends inside its bounding box (and, inside a scroll view,
// did not travel more than a few points) is a click.
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Node.h"

#include <functional>

namespace engine {

class ScrollView;
class Touch;

class Widget : public Node {
public:
    using ClickCallback = std::function<void(Ref* sender)>;
    // Where an image for a widget comes from.
    enum class TextureResType { LOCAL, PLIST };

    static Widget* create();
    bool init() override;

    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // A disabled widget ignores touches (a button then shows its disabled image).
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setSwallowTouches(bool swallow);
    void addClickEventListener(const ClickCallback& callback) { clickCallback_ = callback; }
    // True while a touch that began on the widget is held over it (a button then shows its pressed look).
    bool isHighlighted() const { return highlighted_; }

    // Point in world space inside the touch area (and inside every clipping ancestor).
    virtual bool hitTest(const Vec2& worldPoint) const;
    // The area that reacts can be larger than the art: at least `size` (in the widget's own units),
    // centred on it. Zero (the default) is the content rect itself.
    void setMinimumTouchSize(const Size& size) { minimumTouch_ = size; }
    // The touch area in the widget's own space.
    Rect getTouchRect() const;

    void onEnter() override;
    void onExit() override;

    // A touch that travels further than this (points) is a drag, not a click, inside a scroll view.
    static constexpr float CLICK_SLOP = 10.0f;

protected:
    Widget();
    GT_CREATE_FRIEND;
    ~Widget() override;
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);
    virtual void onPressStateChanged(bool /*highlighted*/) {}
    virtual void onEnabledStateChanged(bool /*enabled*/) {}
    void fireClick();

private:
    friend class ScrollView;
    void updateListener();
    void setHighlighted(bool highlighted);
    // The nearest scroll view this widget lies in, when that view is touch-enabled; otherwise null.
    ScrollView* enclosingScrollView() const;

    Size minimumTouch_;
    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool swallow_ = true;
    bool highlighted_ = false;
    ClickCallback clickCallback_;
    RefPtr<EventListenerTouchOneByOne> listener_; // registered while the widget is on screen
    // The scroll view that took over the current touch (the finger travelled: no click).
    ScrollView* dragHandedTo_ = nullptr;
};

} // namespace engine
