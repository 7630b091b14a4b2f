#pragma once
// A touchable node. When touch is enabled it registers a swallowing one-by-one touch listener with
// scene-graph priority; a touch that begins and ends inside its bounding box (and, inside a scroll view,
// did not travel more than a few points) is a click.
#include "engine/scene/Node.h"

#include <functional>

namespace engine {

class EventListenerTouchOneByOne;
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
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void setSwallowTouches(bool swallow);
    void addClickEventListener(const ClickCallback& callback) { clickCallback_ = callback; }
    // Pressed look: buttons scale up slightly while held (zoom), off for plain widgets.
    bool isHighlighted() const { return highlighted_; }

    // Point in world space inside the bounding box (and inside every clipping ancestor).
    virtual bool hitTest(const Vec2& worldPoint) const;

    void onEnter() override;
    void onExit() override;

    // A touch that travels further than this (points) is a drag, not a click, inside a scroll view.
    static constexpr float CLICK_SLOP = 10.0f;

protected:
    Widget();
    ~Widget() override;
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);
    virtual void onPressStateChanged(bool /*highlighted*/) {}
    void fireClick();

private:
    void updateListener();

    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool swallow_ = true;
    bool highlighted_ = false;
    bool dragged_ = false;
    ClickCallback clickCallback_;
    EventListenerTouchOneByOne* listener_ = nullptr; // owned by the dispatcher while registered
};

} // namespace engine
