/*
 * Keeps a tree of retained children, each with a raw pointer back to its parent, and passes
 * lifecycle hooks, transforms, opacity and drawing down through it. Additions go through
 * insertChild, which stamps the arrival order, hands down the scene context and enters the child
 * at once if the parent is already running. The child list is sorted lazily, so code that depends
 * on its order has to call sortChildrenIfNeeded first. Actions and timers are forwarded to
 * services found through the context, and the node itself serves as the key under which they are
 * registered.
 */
#include "engine/scene/Node.h"

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/DrawContext.h"

#include <algorithm>

namespace engine {

Node::Node() = default;

Node::~Node() {
    // Children may outlive this node through other references, so their raw parent pointers must
    // not be left dangling.
    for (RefPtr<Node>& child : children_)
        child->parent_ = nullptr;
    if (!context_) return;
    // These services know the node by its address; entries left behind would refer to a destroyed
    // target.
    if (Scheduler* scheduler = context_->scheduler()) scheduler->unscheduleAllForTarget(this);
    if (ActionManager* actions = context_->actionManager()) actions->removeAllActionsFromTarget(this);
    if (EventDispatcher* dispatcher = context_->eventDispatcher())
        dispatcher->removeEventListenersForTarget(this);
}

Node* Node::create() {
    return createAutoreleased<Node>();
}

bool Node::init() {
    return true;
}

// --- hierarchy -------------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    // Uses the z-order the child already has. The null test is needed here because the child is
    // read before insertChild can check it.
    if (child) addChild(child, child->localZOrder_);
}

void Node::addChild(Node* child, int localZOrder) {
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    // Set before the insertion, because a running parent calls the child's onEnter from there and
    // the hook may look at the tag.
    child->tag_ = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->name_ = name;
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder) {
    if (!child) {
        GT_LOGE("Node", "addChild: null child");
        return;
    }
    // A node has at most one parent; to move it, remove it from the old one first. A refused child
    // keeps its place, z-order and arrival stamp.
    if (child == this || child->parent_) {
        GT_LOGE("Node", "addChild: node '%s' already has a parent", child->name_.c_str());
        return;
    }
    child->localZOrder_ = localZOrder;
    // Arrival stamps only order siblings, so each parent counts its own.
    child->arrivalOrder_ = ++nextChildArrival_;
    child->parent_ = this;
    // The context is handed down before the hooks below, so that onEnter can already start timers
    // and actions.
    if (context_) child->adoptSceneContext(context_.get());
    children_.emplace_back(child);
    childrenDirty_ = true;
    markSceneChanged();
    // A child that joins late catches up with the hooks its parent has already been through. It is
    // in the list by now, so its hooks can find their siblings and parent.
    if (running_) {
        child->onEnter();
        if (transitionFinished_) child->onEnterTransitionDidFinish();
    }
}

void Node::adoptSceneContext(SceneContext* context) {
    // A context is never replaced. The walk can stop here because insertChild gives every added
    // child a context when the parent has one, so the descendants of this node have theirs
    // already.
    if (context_) return;
    context_ = context;
    for (RefPtr<Node>& child : children_)
        child->adoptSceneContext(context);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const RefPtr<Node>& c) { return c == child; });
    // The child can still name this node as its parent yet be absent from the list:
    // removeAllChildrenWithCleanup empties the list before it runs the hooks, and a hook may call
    // removeFromParent.
    if (it == children_.end()) return;
    RefPtr<Node> keep(child); // the child may be released by the erase below
    // The hooks and the cleanup run while parent_ is still set, so they can reach the parent.
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    // The hooks above may have changed the list: find the child again.
    it = std::find_if(children_.begin(), children_.end(),
                      [child](const RefPtr<Node>& c) { return c == child; });
    if (it != children_.end()) children_.erase(it);
    markSceneChanged();
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<RefPtr<Node>> removed;
    // Taking the whole list first lets the hooks add or remove children without disturbing this
    // loop, and the local vector keeps each child alive until the end.
    removed.swap(children_);
    for (RefPtr<Node>& child : removed) {
        if (running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
    }
    childrenDirty_ = false;
    if (!removed.empty()) markSceneChanged();
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

const std::vector<RefPtr<Node>>& Node::getChildren() const {
    sortChildrenIfNeeded();
    // This is the live list, not a copy: adding or removing children while iterating over it
    // invalidates the iterators.
    return children_;
}

Node* Node::getChildByTag(int tag) const {
    // Sorted first so that, among children with the same tag, the one drawn earliest is returned.
    // Searching for INVALID_TAG finds the first child that was never given a tag.
    sortChildrenIfNeeded();
    for (const RefPtr<Node>& child : children_)
        if (child->tag_ == tag) return child.get();
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    sortChildrenIfNeeded();
    for (const RefPtr<Node>& child : children_)
        if (child->name_ == name) return child.get();
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    markSceneChanged();
    if (z == localZOrder_) return;
    localZOrder_ = z;
    if (parent_) {
        // A node that changes its z-order goes after the others of its new z-order.
        arrivalOrder_ = ++parent_->nextChildArrival_;
        parent_->childrenDirty_ = true;
    }
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    // std::sort is not stable; the arrival stamp decides between equal z-orders and keeps their
    // order fixed from one sort to the next.
    std::sort(children_.begin(), children_.end(), [](const RefPtr<Node>& l, const RefPtr<Node>& r) {
        if (l->localZOrder_ != r->localZOrder_) return l->localZOrder_ < r->localZOrder_;
        return l->arrivalOrder_ < r->arrivalOrder_;
    });
    childrenDirty_ = false;
}

// --- transform -------------------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    markSceneChanged();
    position_ = position;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    markSceneChanged();
    anchorPoint_ = anchor;
}

Vec2 Node::getAnchorPointInPoints() const {
    return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    markSceneChanged();
    ignoreAnchorPointForPosition_ = ignore;
}

void Node::setContentSize(const Size& size) {
    markSceneChanged();
    contentSize_ = size;
}

void Node::setScale(float scale) {
    markSceneChanged();
    // Writes both fields directly, so a subclass that overrides setScaleX or setScaleY is not told
    // through them.
    scaleX_ = scale;
    scaleY_ = scale;
}

void Node::setScale(float scaleX, float scaleY) {
    markSceneChanged();
    scaleX_ = scaleX;
    scaleY_ = scaleY;
}

void Node::setScaleX(float scaleX) {
    markSceneChanged();
    scaleX_ = scaleX;
}

void Node::setScaleY(float scaleY) {
    markSceneChanged();
    scaleY_ = scaleY;
}

void Node::setRotation(float degrees) {
    markSceneChanged();
    rotation_ = degrees;
}

AffineTransform Node::getNodeToParentTransform() const {
    // parent <- translate(position [+ anchor when ignored]) * rotate * scale * translate(-anchor):
    // scaling and rotation happen around the anchor; a node that ignores its anchor for positioning
    // has its origin at `position` (when unscaled and unrotated).
    const Vec2 anchor = getAnchorPointInPoints();
    Vec2 translate = position_;
    if (ignoreAnchorPointForPosition_) translate += anchor;

    float a = scaleX_, b = 0, c = 0, d = scaleY_;
    // Without rotation the matrix is just the two scales, and the trigonometry is skipped. With
    // it, each column of the rotation is multiplied by the scale of its own axis, which means
    // scaling happens first.
    if (rotation_ != 0) {
        const AffineTransform r = AffineTransform::rotationDegrees(rotation_);
        a = r.a * scaleX_;
        b = r.b * scaleX_;
        c = r.c * scaleY_;
        d = r.d * scaleY_;
    }
    AffineTransform t{a, b, c, d, translate.x, translate.y};
    // Moves the anchor onto the translation point. For size 100 x 50, anchor (0.5, 0.5), position
    // (200, 100) and scale 2, the anchor offset is (50, 25) and the origin lands at (200 - 100,
    // 100 - 50) = (100, 50).
    t.tx -= a * anchor.x + c * anchor.y;
    t.ty -= b * anchor.x + d * anchor.y;
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor's transform goes on the left, as in visit(). Nothing is cached, so every call
    // and every point conversion walks up to the root.
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
    // Only this node's own content size counts; children that reach beyond it do not enlarge the
    // box.
    return getNodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- actions ---------------------------------------------------------------------------------------

namespace {
ActionManager* actionsOf(const RefPtr<SceneContext>& context) {
    return context ? context->actionManager() : nullptr;
}
Scheduler* schedulerOf(const RefPtr<SceneContext>& context) {
    return context ? context->scheduler() : nullptr;
}
} // namespace

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    if (ActionManager* actions = actionsOf(context_)) {
        actions->addAction(action, this, false);
    } else {
        GT_LOGW("Node", "runAction without an engine: the action does not run");
    }
    // The action is returned even when there was no manager to run it, so a non-null result does
    // not prove that it is running.
    return action;
}

void Node::stopAllActions() {
    if (ActionManager* actions = actionsOf(context_)) actions->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (!action) return;
    if (ActionManager* actions = actionsOf(context_)) actions->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (ActionManager* actions = actionsOf(context_)) actions->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    ActionManager* actions = actionsOf(context_);
    return actions ? actions->getActionByTag(tag, this) : nullptr;
}

std::size_t Node::getNumberOfRunningActions() const {
    ActionManager* actions = actionsOf(context_);
    return actions ? actions->getNumberOfRunningActionsInTarget(this) : 0;
}

// --- timers ----------------------------------------------------------------------------------------

void Node::schedule(const TimerCallback& callback, float interval, const std::string& key) {
    schedule(callback, interval, Scheduler::REPEAT_FOREVER, 0.0f, key);
}

void Node::schedule(const TimerCallback& callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    if (Scheduler* scheduler = schedulerOf(context_)) {
        scheduler->schedule(callback, this, interval, repeat, delay, false, key);
    } else {
        GT_LOGW("Node", "schedule '%s' without an engine: the timer does not run", key.c_str());
    }
}

void Node::scheduleOnce(const TimerCallback& callback, float delay, const std::string& key) {
    if (Scheduler* scheduler = schedulerOf(context_)) {
        scheduler->scheduleOnce(callback, this, delay, key);
    } else {
        GT_LOGW("Node", "scheduleOnce '%s' without an engine: the timer does not run", key.c_str());
    }
}

void Node::unschedule(const std::string& key) {
    if (Scheduler* scheduler = schedulerOf(context_)) scheduler->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    if (Scheduler* scheduler = schedulerOf(context_)) scheduler->unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    Scheduler* scheduler = schedulerOf(context_);
    // The cast is needed because this query is const while the scheduler takes a non-const target.
    return scheduler && scheduler->isScheduled(key, const_cast<Node*>(this));
}

// --- lifecycle -------------------------------------------------------------------------------------

namespace {
// Hooks may add or remove children: walk a snapshot that keeps every child alive.
template <class F> void forEachChildSnapshot(const std::vector<RefPtr<Node>>& children, F&& f) {
    // Leaf nodes return here without paying for a vector copy.
    if (children.empty()) return;
    const std::vector<RefPtr<Node>> snapshot = children;
    for (const RefPtr<Node>& child : snapshot)
        f(child.get());
}
} // namespace

void Node::onEnter() {
    transitionFinished_ = false;
    // Set before the walk: a child added by a hook from now on is entered by insertChild. The
    // running_ test below keeps a child from being entered twice, and the parent_ test skips one
    // that an earlier hook removed.
    running_ = true;
    sortChildrenIfNeeded();
    forEachChildSnapshot(children_, [this](Node* child) {
        if (child->parent_ == this && !child->running_) child->onEnter();
    });
}

void Node::onEnterTransitionDidFinish() {
    // Also set before the walk, so that a child added by one of these hooks, which the snapshot
    // does not contain, gets its call from insertChild.
    transitionFinished_ = true;
    forEachChildSnapshot(children_, [this](Node* child) {
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
    });
}

void Node::onExitTransitionDidStart() {
    forEachChildSnapshot(children_, [this](Node* child) {
        if (child->parent_ == this) child->onExitTransitionDidStart();
    });
}

void Node::onExit() {
    // Cleared first, so that a child added by an exit hook is not entered under a parent that is
    // leaving.
    running_ = false;
    transitionFinished_ = false;
    forEachChildSnapshot(children_, [this](Node* child) {
        if (child->parent_ == this && child->running_) child->onExit();
    });
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChildSnapshot(children_, [](Node* child) { child->cleanup(); });
}

// --- drawing ---------------------------------------------------------------------------------------

void Node::visit(DrawContext& context, const AffineTransform& parentToWorld, uint8_t parentOpacity) {
    // Hides the whole subtree, whatever the visibility of the children.
    if (!visible_) return;
    ++context.nodesVisited;
    const AffineTransform toWorld = parentToWorld.concat(getNodeToParentTransform());
    // Adding 127 rounds to the nearest value: 200 * 200 / 255 is 156.86 and gives 157, where plain
    // truncation would give 156. Two full opacities still give 255, so the result fits in a byte.
    const uint8_t displayed = static_cast<uint8_t>((unsigned(opacity_) * parentOpacity + 127) / 255);
    // Without cascading the children start again from 255, which also cuts them off from the
    // opacity of ancestors further up.
    const uint8_t forChildren = cascadeOpacity_ ? displayed : 255;

    sortChildrenIfNeeded();
    if (overlayRoot_) context.noteOverlayRoot();
    // The start has to be marked before the first child is visited, because children with a
    // negative z-order are drawn ahead of this node and belong to the overlay too.
    if (overlayRoot_ && (displayed > 0 || std::any_of(children_.begin(), children_.end(),
                                                      [](const RefPtr<Node>& c) { return c->visible_; })))
        context.markOverlayStart();
    // One index serves both loops: the first stops at the first child with z-order 0 or more, and
    // the second goes on from there after this node's own draw. This relies on the sort above.
    std::size_t i = 0;
    // Indexes, not iterators: a draw must not change the list, but stay safe if it grows.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i)
        children_[i]->visit(context, toWorld, forChildren);
    draw(context, toWorld, displayed);
    for (; i < children_.size(); ++i)
        children_[i]->visit(context, toWorld, forChildren);
}

void Node::draw(DrawContext&, const AffineTransform&, uint8_t) {}

std::size_t Node::eventChildrenBelow() const {
    const std::vector<RefPtr<Node>>& children = getChildren(); // sorted by z: those below 0 come first
    std::size_t below = 0;
    // The same split as in visit(): with z-orders -2, -1, 0 and 3 the result is 2.
    while (below < children.size() && children[below]->localZOrder_ < 0)
        ++below;
    return below;
}

} // namespace engine
