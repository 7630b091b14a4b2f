#pragma once
// The scene-graph node: transform, children, visibility, colour, actions, timers and lifecycle hooks.
// A node reaches its engine (scheduler, actions, listeners) only through the scene context it keeps:
// the one current when it was made, or its parent's when it was made without one (SceneContext.h).
#include "engine/actions/ActionTarget.h"
#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/events/EventTarget.h"
#include "engine/scene/SceneContext.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Action;
class DrawContext;
class Scheduler;

class Node : public Ref, public ActionTarget, public EventTarget {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    virtual bool init();

    // --- hierarchy -------------------------------------------------------------------------
    // Children are kept sorted by local z-order, then by the order they were added; the node retains them.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // cleanup: stop the child's (and its descendants') actions and timers before it goes.
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);

    Node* getParent() const { return parent_; }
    // Children in drawing order (sorted).
    const std::vector<RefPtr<Node>>& getChildren() const;
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T> T* getChildByName(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // --- transform (all in points, in the parent's space) ----------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    // Anchor point in fractions of the content size (0..1); the default is (0, 0) for plain nodes and
    // layers and (0.5, 0.5) for sprites, labels and widgets.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;
    // When set (the default for layers and scenes), position places the node's origin, not its anchor.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale (callers that need both read getScaleX/getScaleY).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    // Transform from this node's space to its parent's.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The content rectangle (0, 0, width, height) transformed into the parent's space.
    Rect getBoundingBox() const;

    // --- look ------------------------------------------------------------------------------------
    virtual void setVisible(bool visible) {
        visible_ = visible;
        markSceneChanged();
    }
    bool isVisible() const { return visible_; }
    virtual void setColor(const Color3B& color) {
        color_ = color;
        markSceneChanged();
    }
    const Color3B& getColor() const { return color_; }
    virtual void setOpacity(uint8_t opacity) {
        opacity_ = opacity;
        markSceneChanged();
    }
    uint8_t getOpacity() const { return opacity_; }
    // When enabled, children's displayed opacity is multiplied by this node's (off by default).
    void setCascadeOpacityEnabled(bool enabled) { cascadeOpacity_ = enabled; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }

    // --- actions ---------------------------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // --- timers (keyed per node; see Scheduler) ------------------------------------------------------
    using TimerCallback = std::function<void(float dt)>;
    // Repeating timer every `interval` seconds (0 = every frame); scheduling a key again only changes its
    // interval.
    void schedule(const TimerCallback& callback, float interval, const std::string& key);
    void schedule(const TimerCallback& callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    // One-shot timer after `delay` seconds (0 = next frame).
    void scheduleOnce(const TimerCallback& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // --- lifecycle -----------------------------------------------------------------------------------
    // Called when the node (through its scene) appears on / leaves the screen; overrides must call the base.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and timers of this node and its descendants.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- drawing ---------------------------------------------------------------------------------------
    // Walks the subtree in drawing order: children with z < 0, this node's draw(), the others.
    virtual void visit(DrawContext& context, const AffineTransform& parentToWorld, uint8_t parentOpacity);
    // Draws this node alone (nothing for a plain node). `displayedOpacity` includes cascading.
    virtual void draw(DrawContext& context, const AffineTransform& nodeToWorld, uint8_t displayedOpacity);

    // An overlay root (a dim layer that holds dialogs and menus): while it shows anything (its own colour
    // or a visible child), the engine may keep everything drawn before it as one picture and draw only
    // the overlay over that picture, until what lies below changes.
    void setOverlayRoot(bool overlayRoot) { overlayRoot_ = overlayRoot; }
    bool isOverlayRoot() const { return overlayRoot_; }

    // Any change to what a node draws marks its engine's scene changed (in the context it keeps); the
    // engine redraws only then (or while something animates), so a still screen costs no drawing. A node
    // without a context marks nothing: adding it to a node that has one marks that one's.
    void markSceneChanged() {
        if (context_) context_->markSceneChanged();
    }

    // The engine's services this node uses (null when it was made without an engine and has no parent
    // that has them).
    SceneContext* getSceneContext() const { return context_.get(); }

    // The user-data pointer is not owned.
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

protected:
    GT_CREATE_FRIEND;
    Node();
    ~Node() override;
    void sortChildrenIfNeeded() const;

    // What actions change (ActionTarget): the same state as the setters above.
    Vec2 actionPosition() const override { return position_; }
    void setActionPosition(const Vec2& position) override { setPosition(position); }
    Vec2 actionScale() const override { return {scaleX_, scaleY_}; }
    void setActionScale(float scaleX, float scaleY) override { setScale(scaleX, scaleY); }
    float actionRotation() const override { return rotation_; }
    void setActionRotation(float degrees) override { setRotation(degrees); }
    uint8_t actionOpacity() const override { return opacity_; }
    void setActionOpacity(uint8_t opacity) override { setOpacity(opacity); }
    Color3B actionColor() const override { return color_; }
    void setActionColor(const Color3B& color) override { setColor(color); }
    void setActionVisible(bool visible) override { setVisible(visible); }
    bool isActionMotionReduced() const override { return context_ && context_->isReducedMotion(); }

    // Where listeners attached to this node stand (EventTarget): the scene graph in drawing order.
    EventTarget* eventParent() const override { return parent_; }
    bool isEventTargetRunning() const override { return running_; }
    std::size_t eventChildCount() const override { return getChildren().size(); }
    EventTarget* eventChild(std::size_t index) const override { return getChildren()[index].get(); }
    std::size_t eventChildrenBelow() const override;

private:
    void insertChild(Node* child, int localZOrder);
    // Gives this node and its descendants that have no context this one.
    void adoptSceneContext(SceneContext* context);

    Node* parent_ = nullptr;
    mutable std::vector<RefPtr<Node>> children_;
    mutable bool childrenDirty_ = false;
    unsigned arrivalOrder_ = 0;     // stamped by the parent: orders children of equal z-order
    unsigned nextChildArrival_ = 0; // the stamp this node gives the next child that arrives
    int localZOrder_ = 0;
    int tag_ = INVALID_TAG;
    std::string name_;
    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1;
    float scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchorPointForPosition_ = false;
    bool visible_ = true;
    bool running_ = false;
    bool transitionFinished_ = false;
    bool cascadeOpacity_ = false;
    bool overlayRoot_ = false;
    Color3B color_;
    uint8_t opacity_ = 255;
    void* userData_ = nullptr;
    RefPtr<SceneContext> context_{SceneContext::current()};
};

} // namespace engine
