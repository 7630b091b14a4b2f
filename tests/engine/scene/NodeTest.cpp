/*
 * Checks nodes as a tree: boxes and points across coordinate spaces, the order and ownership of
 * children, enter and exit, timers, and searches by name. Geometry and ownership are tested on
 * loose nodes without an engine, some of these tests draining the autorelease pool by hand. The
 * lifecycle tests use a running scene, where a step of the application runs the timers and empties
 * the pool. A new node starts out held by the pool, so a RefPtr or a parent has to hold it if it
 * is to outlast a drain.
 */
#include "engine/scene/Node.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Layer.h"
#include "engine/scene/NodeQueries.h"
#include "engine/scene/Scene.h"
#include "tests/support/CaseNames.h"
#include "tests/support/HeadlessApp.h"

#include <gtest/gtest.h>

namespace {

using engine::Node;
using engine::Rect;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;

// Compares the lower left corner and the size with a small tolerance, because sines and cosines of
// quarter and half turns are not exact in floating point.
void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.getMinX(), expected.getMinX(), 1e-3f);
    EXPECT_NEAR(actual.getMinY(), expected.getMinY(), 1e-3f);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3f);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3f);
}

struct BoxCase : testing_support::NamedCase {
    Vec2 anchor;
    bool ignoreAnchor;
    float scaleX, scaleY, rotation;
    Rect expected;
};

class BoundingBoxTest : public testing::TestWithParam<BoxCase> {};

// A 100 x 50 node at (200, 300).
TEST_P(BoundingBoxTest, IsTheContentRectInTheParentsSpace) {
    const BoxCase& c = GetParam();
    RefPtr<Node> node = Node::create();
    node->setContentSize(Size(100, 50));
    node->setAnchorPoint(c.anchor);
    node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
    node->setScale(c.scaleX, c.scaleY);
    node->setRotation(c.rotation);
    node->setPosition(200, 300);
    expectRect(node->getBoundingBox(), c.expected);
}

// The anchor point is what stays put. Scaled by 2 around its centre, the box runs from 200 - 100
// and 300 - 50. With the anchor ignored, the unscaled box starts at (200, 300), so its centre is
// (250, 325), and doubling reaches back to (150, 275). A clockwise quarter turn around the origin
// points the long side down, so y runs from 200 to 300.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundingBoxTest,
    testing::Values(BoxCase{"originAnchor", {0, 0}, false, 1, 1, 0, {200, 300, 100, 50}},
                    BoxCase{"centreAnchor", {0.5f, 0.5f}, false, 1, 1, 0, {150, 275, 100, 50}},
                    BoxCase{"topRightAnchor", {1, 1}, false, 1, 1, 0, {100, 250, 100, 50}},
                    BoxCase{"centreAnchorScaled", {0.5f, 0.5f}, false, 2, 2, 0, {100, 250, 200, 100}},
                    BoxCase{"originAnchorScaledXY", {0, 0}, false, 2, 0.5f, 0, {200, 300, 200, 25}},
                    BoxCase{"ignoredAnchorUnscaled", {0.5f, 0.5f}, true, 1, 1, 0, {200, 300, 100, 50}},
                    // Scaling still happens around the anchor, which stays where it would be unscaled.
                    BoxCase{"ignoredAnchorScaled", {0.5f, 0.5f}, true, 2, 2, 0, {150, 275, 200, 100}},
                    BoxCase{"rotatedQuarter", {0.5f, 0.5f}, false, 1, 1, 90, {175, 250, 50, 100}},
                    BoxCase{"rotatedAroundOrigin", {0, 0}, false, 1, 1, 90, {200, 200, 50, 100}},
                    BoxCase{"rotatedScaled", {0.5f, 0.5f}, false, 2, 1, 180, {100, 275, 200, 50}}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST(NodeTransformTest, ClockwiseRotationMovesAChildFromAboveToTheRight) {
    RefPtr<Node> parent = Node::create();
    parent->setRotation(90);
    // With y pointing up, a clockwise quarter turn takes (x, y) to (y, -x), so (0, 10) becomes
    // (10, 0).
    EXPECT_NEAR(parent->convertToWorldSpace(Vec2(0, 10)).x, 10, 1e-4f);
    EXPECT_NEAR(parent->convertToWorldSpace(Vec2(0, 10)).y, 0, 1e-4f);
}

TEST(NodeTransformTest, ConvertToNodeSpaceAndBackRoundTripsThroughNestedTransforms) {
    RefPtr<Node> root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    root->addChild(a);
    a->addChild(b);
    a->setContentSize(Size(300, 200));
    a->setAnchorPoint(Vec2(0.5f, 0.5f));
    a->setPosition(400, 600);
    a->setScale(0.75f);
    a->setRotation(30);
    b->setContentSize(Size(40, 40));
    b->setAnchorPoint(Vec2(0.25f, 0.75f));
    b->setPosition(50, -20);
    // An uneven scale combined with a rotation makes the order of steps matter: the way back has
    // to undo them in reverse.
    b->setScale(2, 1.5f);
    b->setRotation(-75);
    for (Vec2 world : {Vec2(0, 0), Vec2(400, 600), Vec2(123.5f, -77)}) {
        const Vec2 local = b->convertToNodeSpace(world);
        const Vec2 back = b->convertToWorldSpace(local);
        // The tolerance is wider than elsewhere because rounding adds up over two conversions with
        // coordinates in the hundreds.
        EXPECT_NEAR(back.x, world.x, 1e-2f);
        EXPECT_NEAR(back.y, world.y, 1e-2f);
    }
    // The child's origin in world space is its parent's transform of its bounding-box corner logic.
    const Vec2 aCentreWorld = a->convertToWorldSpace(Vec2(150, 100));
    EXPECT_NEAR(aCentreWorld.x, 400, 1e-3f);
    EXPECT_NEAR(aCentreWorld.y, 600, 1e-3f);
    // Releases the pool's references to the nodes made here, so they do not linger into later
    // tests.
    engine::AutoreleasePool::instance().drain();
}

// Lists the names in the order getChildren() holds the children, which is the order the sorting
// test checks.
std::vector<std::string> names(const Node& parent) {
    std::vector<std::string> out;
    for (const auto& child : parent.getChildren())
        out.push_back(child->getName());
    return out;
}

TEST(NodeChildrenTest, SortedByZOrderThenArrivalAndResortedAfterAChange) {
    RefPtr<Node> parent = Node::create();
    auto add = [&](const char* name, int z) {
        Node* child = Node::create();
        parent->addChild(child, z, name);
        return child;
    };
    Node* a = add("a", 0);
    add("b", -1);
    add("c", 0);
    Node* d = add("d", 1);
    EXPECT_EQ(names(*parent), (std::vector<std::string>{"b", "a", "c", "d"}));
    a->setLocalZOrder(1); // goes after d, which already had z 1
    EXPECT_EQ(names(*parent), (std::vector<std::string>{"b", "c", "d", "a"}));
    d->setLocalZOrder(-5);
    // With -5, d moves ahead of b at -1, while the others keep their places.
    EXPECT_EQ(names(*parent), (std::vector<std::string>{"d", "b", "c", "a"}));
    EXPECT_EQ(parent->getChildByName("c")->getLocalZOrder(), 0);
    engine::AutoreleasePool::instance().drain();
}

TEST(NodeChildrenTest, ParentRetainsChildrenAndRefusesASecondParent) {
    // Empties the pool before counting; otherwise leftovers of earlier tests would be in `before`,
    // be released by the drain below and upset the final comparison.
    engine::AutoreleasePool::instance().drain();
    const long before = engine::Ref::liveCount();
    {
        RefPtr<Node> parent = Node::create();
        RefPtr<Node> other = Node::create();
        Node* child = Node::create();
        child->setTag(7);
        parent->addChild(child);
        engine::AutoreleasePool::instance().drain();
        // The pool has let go, so the one reference left is the parent's.
        EXPECT_EQ(child->getReferenceCount(), 1);
        other->addChild(child); // refused: it has a parent
        EXPECT_EQ(child->getParent(), parent.get());
        EXPECT_EQ(other->getChildrenCount(), 0u);
        EXPECT_EQ(parent->getChildByTag(7), child);
        // This gives up the last reference to the child, so `child` must not be used from here on.
        parent->removeChildByTag(7);
        EXPECT_EQ(parent->getChildrenCount(), 0u);
    }
    // Counted after the block, once both RefPtrs have released their nodes.
    EXPECT_EQ(engine::Ref::liveCount(), before);
}

// Counts its lifecycle calls.
class Tracker : public Node {
public:
    static Tracker* create() { return engine::createAutoreleased<Tracker>(); }
    void onEnter() override {
        Node::onEnter();
        ++enters;
    }
    void onExit() override {
        Node::onExit();
        ++exits;
    }
    // Counters rather than flags, so a call made twice would show up as 2.
    int enters = 0;
    int exits = 0;
};

class NodeLifecycleTest : public testing::Test {
protected:
    testing_support::HeadlessApp app;
    engine::Scene* scene = nullptr;
    void SetUp() override {
        scene = engine::Scene::create();
        app.engine().runWithScene(scene);
        // Steps once so that tests begin with a scene already running, where an added node is
        // entered at once.
        app.step();
    }
};

TEST_F(NodeLifecycleTest, EnterAndExitReachTheWholeSubtree) {
    Tracker* parent = Tracker::create();
    Tracker* child = Tracker::create();
    parent->addChild(child);
    // Having a parent is not enough to run; the parent has to be in the running scene itself.
    EXPECT_FALSE(child->isRunning());
    scene->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(child->enters, 1);

    Tracker* late = Tracker::create();
    child->addChild(late); // added to a running node: enters at once
    EXPECT_EQ(late->enters, 1);

    // Removal drops the scene's reference, so this one keeps the subtree alive while its counters
    // are read.
    RefPtr<Tracker> keep(parent);
    scene->removeChild(parent, false);
    EXPECT_EQ(parent->exits, 1);
    EXPECT_EQ(child->exits, 1);
    EXPECT_EQ(late->exits, 1);
    EXPECT_FALSE(late->isRunning());
}

TEST_F(NodeLifecycleTest, RemovalWithCleanupStopsTimersOfTheSubtreeWithoutCleanupKeepsThem) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    int parentTicks = 0, childTicks = 0;
    // An interval of 0 means a call on each step, so one step gives one tick.
    parent->schedule([&](float) { ++parentTicks; }, 0, "p");
    child->schedule([&](float) { ++childTicks; }, 0, "c");
    app.step();
    EXPECT_EQ(parentTicks, 1);
    EXPECT_EQ(childTicks, 1);

    // Needed for both removals below: the node is added again after the first and questioned after
    // the second.
    RefPtr<Node> keep(parent);
    scene->removeChild(parent, false);
    EXPECT_TRUE(child->isScheduled("c"));
    scene->addChild(parent);
    scene->removeChild(parent, true);
    EXPECT_FALSE(parent->isScheduled("p"));
    EXPECT_FALSE(child->isScheduled("c"));
    app.step();
    // Another step has passed and the counts still stand at 1, so the timers are really gone and
    // not just unlisted.
    EXPECT_EQ(parentTicks, 1);
    EXPECT_EQ(childTicks, 1);
}

TEST_F(NodeLifecycleTest, DestroyedNodeLeavesNoTimerBehind) {
    int ticks = 0;
    {
        RefPtr<Node> node = Node::create();
        // The node is never added to the scene, yet its timer ticks on a step.
        node->schedule([&](float) { ++ticks; }, 0, "tick");
        // Adding 100 makes a stray call of this timer easy to tell from extra ticks of the other.
        node->scheduleOnce([&](float) { ticks += 100; }, 0.5f, "once");
        app.step();
        EXPECT_EQ(ticks, 1);
    }
    app.step(); // the pool drained after the first step: the node is gone now
    // Goes well past the half second after which "once" would have run.
    app.advance(1.0f);
    EXPECT_EQ(ticks, 1);
}

TEST_F(NodeLifecycleTest, SchedulingTheSameKeyAgainKeepsOneTimer) {
    Node* node = Node::create();
    scene->addChild(node);
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0, "k");
    node->schedule([&](float) { ++ticks; }, 0, "k");
    app.step();
    // Two timers under the same key would have made 2 in this single step.
    EXPECT_EQ(ticks, 1);
    node->unschedule("k");
    EXPECT_FALSE(node->isScheduled("k"));
}

TEST_F(NodeLifecycleTest, SceneAndLayerFillTheVisibleSizeAndIgnoreTheirAnchor) {
    const Size visible = app.engine().getVisibleSize();
    EXPECT_EQ(scene->getContentSize(), visible);
    engine::Layer* layer = engine::Layer::create();
    EXPECT_EQ(layer->getContentSize(), visible);
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    layer->setAnchorPoint(Vec2(0.5f, 0.5f));
    layer->setPosition(10, 20);
    // The anchor is at the centre but ignored, so the position (10, 20) is still the lower left
    // corner.
    expectRect(layer->getBoundingBox(), Rect(10, 20, visible.width, visible.height));
    layer->setIgnoreAnchorPointForPosition(false);
    // As soon as the anchor counts, the same position names the centre and the box moves back by
    // half its size.
    expectRect(layer->getBoundingBox(),
               Rect(10 - visible.width / 2, 20 - visible.height / 2, visible.width, visible.height));
}

} // namespace

namespace {

TEST(NodeQueries, FindByNameSearchesDescendantsDepthFirst) {
    RefPtr<engine::Node> root = engine::Node::create();
    root->setName("target");
    engine::Node* first = engine::Node::create();
    engine::Node* deep = engine::Node::create();
    engine::Node* second = engine::Node::create();
    deep->setName("target");
    second->setName("target");
    root->addChild(first);
    first->addChild(deep);
    root->addChild(second);
    // `second` is closer to the root, but the search goes through all of `first` before reaching
    // it, so `deep` wins.
    EXPECT_EQ(engine::findByName(root.get(), "target"), deep) << "the root itself is not searched";
    EXPECT_EQ(engine::findByName(root.get(), "none"), nullptr);
    EXPECT_EQ(engine::findByName(nullptr, "target"), nullptr);
}

TEST(NodeQueries, WorldCentreFollowsParentsAndScale) {
    RefPtr<engine::Node> parent = engine::Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2);
    engine::Node* child = engine::Node::create();
    child->setContentSize(engine::Size(10, 20));
    child->setAnchorPoint(engine::Vec2(0, 0));
    child->setPosition(5, 5);
    parent->addChild(child);
    const engine::Vec2 centre = engine::worldCentre(child);
    const engine::Rect box = engine::worldBoundingBox(child);
    EXPECT_FLOAT_EQ(box.size.width, 20);
    EXPECT_FLOAT_EQ(box.size.height, 40);
    // In the parent's space the child's centre is (5 + 5, 5 + 10) = (10, 15); doubled and moved by
    // (100, 200) it becomes (120, 230).
    EXPECT_FLOAT_EQ(centre.x, 100 + 2 * (5 + 5));
    EXPECT_FLOAT_EQ(centre.y, 200 + 2 * (5 + 10));
    // A null node gives a default Vec2, which a caller cannot tell apart from a real centre at
    // that point.
    EXPECT_EQ(engine::worldCentre(nullptr), engine::Vec2());
}

} // namespace
