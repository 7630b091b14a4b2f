// Delivery order, claims and swallowing, listeners' lifetimes, keys and custom events.
#include "engine/events/EventCustom.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/EventTarget.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"
#include "tests/support/CaseNames.h"
#include "tests/support/HeadlessApp.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace engine;
using testing_support::HeadlessApp;
using Heard = std::vector<std::string>;

// Each test gets its own app, a running scene and an empty log. The helpers build nodes and
// listeners whose callbacks append to that log, so a test registers listeners, dispatches, and
// compares the whole log with the expected lines.
class EventDispatcherTest : public ::testing::Test {
protected:
    // The scene must be running before a test dispatches anything, because listeners tied to nodes
    // outside the running scene are passed over.
    void SetUp() override {
        scene = Scene::create();
        app.engine().runWithScene(scene);
    }
    EventDispatcher& dispatcher() { return app.engine().eventDispatcher(); }

    // The returned pointer is not owned: the node lives through its parent, so a test that removes
    // it and still needs it must hold a RefPtr. Nodes of equal z are drawn in the order they were
    // added, and a negative z puts a node behind its parent.
    Node* child(Node* parent, const std::string& name, int z = 0) {
        Node* node = Node::create();
        node->setName(name);
        parent->addChild(node, z);
        return node;
    }
    // Only creates the listener; the caller registers it, and so chooses its place in the order.
    // The label is captured by value because the callback runs long after the argument is gone.
    EventListenerCustom* recorder(const std::string& label, const std::string& event = "e") {
        return EventListenerCustom::create(event, [this, label](EventCustom*) { heard.push_back(label); });
    }
    // A touch listener that records began/moved/ended and claims when `claim` says so.
    EventListenerTouchOneByOne* toucher(const std::string& label, bool claim, bool swallow) {
        // The value returned from onTouchBegan is the claim, and the swallow flag matters only
        // together with it: a listener that swallows but declines still lets the touch pass on.
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, label, claim](Touch*, Event*) {
            heard.push_back(label + " began");
            return claim;
        };
        l->onTouchMoved = [this, label](Touch*, Event*) { heard.push_back(label + " moved"); };
        l->onTouchEnded = [this, label](Touch*, Event*) { heard.push_back(label + " ended"); };
        l->onTouchCancelled = [this, label](Touch*, Event*) { heard.push_back(label + " cancelled"); };
        return l;
    }

    HeadlessApp app;
    Scene* scene = nullptr;
    // Lines in the order of delivery. Comparing the whole vector checks at once who heard, in what
    // order, how often, and that nobody else did.
    Heard heard;
};

TEST_F(EventDispatcherTest, NegativeFixedThenSceneGraphTopDownThenPositiveFixed) {
    // Drawing order: back(z -1), scene, panel, panel/below(z -1), panel/front, top.
    Node* back = child(scene, "back", -1);
    Node* panel = child(scene, "panel");
    Node* below = child(panel, "below", -1);
    Node* front = child(panel, "front");
    Node* top = child(scene, "top");
    // Registered in a jumbled order on purpose.
    dispatcher().addEventListenerWithFixedPriority(recorder("+7"), 7);
    dispatcher().addEventListenerWithSceneGraphPriority(recorder("panel"), panel);
    dispatcher().addEventListenerWithFixedPriority(recorder("-1"), -1);
    dispatcher().addEventListenerWithSceneGraphPriority(recorder("back"), back);
    dispatcher().addEventListenerWithSceneGraphPriority(recorder("scene"), scene);
    dispatcher().addEventListenerWithSceneGraphPriority(recorder("front"), front);
    dispatcher().addEventListenerWithFixedPriority(recorder("+3"), 3);
    dispatcher().addEventListenerWithSceneGraphPriority(recorder("below"), below);
    dispatcher().addEventListenerWithSceneGraphPriority(recorder("top"), top);
    dispatcher().addEventListenerWithFixedPriority(recorder("-12"), -12);

    dispatcher().dispatchCustomEvent("e");
    // Negative priorities run in rising order, then the scene graph from the front to the back,
    // then the positive ones in rising order. "below" has z -1, so it comes after its parent
    // "panel" but before "scene"; "back" is behind the scene itself and comes last of the nodes.
    EXPECT_EQ(heard, (Heard{"-12", "-1", "top", "front", "panel", "below", "scene", "back", "+3", "+7"}));
}

TEST_F(EventDispatcherTest, TouchesFollowTheSameOrder) {
    // Both nodes have z 0, so the one added later is drawn on top and must hear first.
    Node* under = child(scene, "under");
    Node* over = child(scene, "over");
    dispatcher().addEventListenerWithFixedPriority(toucher("+15", false, false), 15);
    dispatcher().addEventListenerWithSceneGraphPriority(toucher("under", false, false), under);
    dispatcher().addEventListenerWithSceneGraphPriority(toucher("over", false, false), over);
    dispatcher().addEventListenerWithFixedPriority(toucher("-11", false, false), -11);
    // No listener claims or swallows here, so the touch runs through all four and shows the full
    // order.
    dispatcher().dispatchTouchBegan(0, {10, 10});
    EXPECT_EQ(heard, (Heard{"-11 began", "over began", "under began", "+15 began"}));
}

// The name comes from the base and is therefore the first value in the braces. The second
// listener's swallowing is not a parameter, since no listener follows it that could be cut off.
struct ClaimCase : testing_support::NamedCase {
    bool firstClaims, firstSwallows, secondClaims;
    Heard expected;
};

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ClaimTest : public EventDispatcherTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(ClaimTest, MovedAndEndedGoOnlyToClaimers) {
    const ClaimCase& c = GetParam();
    // Priorities -1 and 1 make sure "first" is asked before "second", which the swallowing cases
    // depend on.
    dispatcher().addEventListenerWithFixedPriority(toucher("first", c.firstClaims, c.firstSwallows), -1);
    dispatcher().addEventListenerWithFixedPriority(toucher("second", c.secondClaims, true), 1);
    dispatcher().dispatchTouchBegan(0, {1, 1});
    dispatcher().dispatchTouchMoved(0, {2, 2});
    dispatcher().dispatchTouchEnded(0, {3, 3});
    EXPECT_EQ(heard, c.expected);
}

// In the first case "second" would claim but is never asked. In the second, both claim and each
// later step goes to both. In the third, swallowing has no effect without a claim. In the last,
// the moves and the end reach no one.
INSTANTIATE_TEST_SUITE_P(
    Claims, ClaimTest,
    ::testing::Values(ClaimCase{"SwallowingClaimerStopsLaterListeners",
                                true,
                                true,
                                true,
                                {"first began", "first moved", "first ended"}},
                      ClaimCase{"NonSwallowingClaimerSharesTheTouch",
                                true,
                                false,
                                true,
                                {"first began", "second began", "first moved", "second moved", "first ended",
                                 "second ended"}},
                      ClaimCase{"DeclinedTouchPassesOn",
                                false,
                                true,
                                true,
                                {"first began", "second began", "second moved", "second ended"}},
                      ClaimCase{"NobodyClaims", false, true, false, {"first began", "second began"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventDispatcherTest, TouchCarriesItsLocations) {
    Vec2 start, previous, now;
    auto* l = EventListenerTouchOneByOne::create();
    // Without this claim the end of the touch would not be delivered and the three vectors would
    // stay unset.
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    // The locations are copied out inside the callback, so the test does not depend on the Touch
    // living on after the dispatch.
    l->onTouchEnded = [&](Touch* t, Event*) {
        start = t->getStartLocation();
        previous = t->getPreviousLocation();
        now = t->getLocation();
    };
    dispatcher().addEventListenerWithFixedPriority(l, 1);
    // At the end of (1,2), (5,6), (7,8) the start is still the first point, the previous location
    // is that of the move, and the current one is that of the end.
    dispatcher().dispatchTouchBegan(3, {1, 2});
    dispatcher().dispatchTouchMoved(3, {5, 6});
    dispatcher().dispatchTouchEnded(3, {7, 8});
    EXPECT_EQ(start, Vec2(1, 2));
    EXPECT_EQ(previous, Vec2(5, 6));
    EXPECT_EQ(now, Vec2(7, 8));
}

TEST_F(EventDispatcherTest, ListenersOfANodeOffScreenHearNothing) {
    RefPtr<Node> loose(Node::create()); // never added to the scene
    Node* gone = child(scene, "gone");
    // Keeps the node alive after its removal. Otherwise its listener might be silent because the
    // node was destroyed, not because it is off screen.
    RefPtr<Node> keepGone(gone);
    dispatcher().addEventListenerWithSceneGraphPriority(recorder("loose"), loose.get());
    dispatcher().addEventListenerWithSceneGraphPriority(recorder("gone"), gone);
    dispatcher().addEventListenerWithSceneGraphPriority(recorder("scene"), scene);
    gone->removeFromParent();
    dispatcher().dispatchCustomEvent("e");
    EXPECT_EQ(heard, (Heard{"scene"}));
}

TEST_F(EventDispatcherTest, ListenersLeaveWithTheirNode) {
    Node* node = child(scene, "n");
    dispatcher().addEventListenerWithSceneGraphPriority(recorder("n"), node);
    // A second listener of another kind on the same node, so the count shows that both kinds are
    // cleaned up.
    dispatcher().addEventListenerWithSceneGraphPriority(toucher("n", true, true), node);
    EXPECT_EQ(dispatcher().listenerCount(), 2u);
    // Removal alone does not destroy the node yet; the test holds no reference, so the step that
    // follows ends its life and takes both listeners along.
    node->removeFromParent();
    app.step(); // the pool lets the node go
    EXPECT_EQ(dispatcher().listenerCount(), 0u);
}

TEST_F(EventDispatcherTest, RemovingForATargetCanIncludeDescendants) {
    Node* parent = child(scene, "p");
    Node* kid = child(parent, "k");
    dispatcher().addEventListenerWithSceneGraphPriority(recorder("p"), parent);
    dispatcher().addEventListenerWithSceneGraphPriority(recorder("k"), kid);
    // Without the second argument only the parent's own listener goes, so the count falls from 2
    // to 1 and the child's remains.
    dispatcher().removeEventListenersForTarget(parent);
    EXPECT_EQ(dispatcher().listenerCount(), 1u);
    // The parent has no listener of its own left, yet its descendants must still be searched to
    // find the child's.
    dispatcher().removeEventListenersForTarget(parent, true);
    EXPECT_EQ(dispatcher().listenerCount(), 0u);
}

TEST_F(EventDispatcherTest, RemovingDuringDispatchIsSafeAndImmediate) {
    EventListenerCustom* later = recorder("later");
    // Declared before it is created because the callback refers to it by reference and reads it
    // only when the event arrives.
    EventListenerCustom* self = nullptr;
    self = EventListenerCustom::create("e", [&](EventCustom*) {
        heard.push_back("self");
        // The listener removes itself while its own callback is running, then one that is still
        // due in the same dispatch.
        dispatcher().removeEventListener(self);
        dispatcher().removeEventListener(later);
    });
    dispatcher().addEventListenerWithFixedPriority(self, -1);
    dispatcher().addEventListenerWithFixedPriority(later, 1);
    dispatcher().dispatchCustomEvent("e");
    // The second event shows that the removals last: a single "self" in the log covers both
    // dispatches.
    dispatcher().dispatchCustomEvent("e");
    EXPECT_EQ(heard, (Heard{"self"}));
    EXPECT_EQ(dispatcher().listenerCount(), 0u);
}

TEST_F(EventDispatcherTest, AddingDuringDispatchCountsFromTheNextEvent) {
    // The adder runs on both events; without this flag the second one would register another "new"
    // listener.
    bool added = false;
    dispatcher().addEventListenerWithFixedPriority(
        EventListenerCustom::create("e",
                                    [&](EventCustom*) {
                                        heard.push_back("adder");
                                        if (added) return;
                                        added = true;
                                        // Priority 5 comes after the adder's 1, so a listener
                                        // joining at once would already be heard in this event.
                                        // That makes the first check, with "adder" alone,
                                        // meaningful.
                                        dispatcher().addEventListenerWithFixedPriority(recorder("new"), 5);
                                    }),
        1);
    dispatcher().dispatchCustomEvent("e");
    EXPECT_EQ(heard, (Heard{"adder"}));
    dispatcher().dispatchCustomEvent("e");
    EXPECT_EQ(heard, (Heard{"adder", "adder", "new"}));
}

TEST_F(EventDispatcherTest, AClaimerRemovedMidTouchHearsNoMore) {
    EventListenerTouchOneByOne* l = toucher("l", true, true);
    dispatcher().addEventListenerWithFixedPriority(l, 1);
    dispatcher().dispatchTouchBegan(0, {0, 0});
    // The listener has claimed the touch, so the dispatcher would send it the move and the end;
    // removal must also drop that claim, and no cancel is sent either.
    dispatcher().removeEventListener(l);
    dispatcher().dispatchTouchMoved(0, {1, 1});
    dispatcher().dispatchTouchEnded(0, {1, 1});
    EXPECT_EQ(heard, (Heard{"l began"}));
}

TEST_F(EventDispatcherTest, CustomEventsReachEveryMatchingListenerWithTheirData) {
    Node* over = child(scene, "over");
    std::string seen;
    dispatcher().addEventListenerWithSceneGraphPriority(recorder("scene"), scene);
    dispatcher().addEventListenerWithSceneGraphPriority(recorder("over"), over);
    // Same node as "over" but another event name, so its absence from the log shows that names are
    // matched.
    dispatcher().addEventListenerWithSceneGraphPriority(recorder("other", "f"), over);
    dispatcher().addEventListenerWithFixedPriority(
        EventListenerCustom::create(
            "e", [&](EventCustom* e) { seen = *static_cast<std::string*>(e->getUserData()); }),
        1);
    // The event carries only a pointer, so the payload must outlive the dispatch and the listener
    // must cast to exactly this type.
    std::string payload = "EVENT_X";
    dispatcher().dispatchCustomEvent("e", &payload);
    EXPECT_EQ(heard, (Heard{"over", "scene"}));
    EXPECT_EQ(seen, "EVENT_X");
}

TEST_F(EventDispatcherTest, DisabledListenersAndStoppedEvents) {
    EventListenerCustom* off = recorder("off");
    // Priority -2 puts it ahead of the stopper, so its silence can come only from being disabled
    // and not from the stopped event.
    off->setEnabled(false);
    dispatcher().addEventListenerWithFixedPriority(off, -2);
    dispatcher().addEventListenerWithFixedPriority(EventListenerCustom::create("e",
                                                                               [&](EventCustom* e) {
                                                                                   heard.push_back("stopper");
                                                                                   e->stopPropagation();
                                                                               }),
                                                   -1);
    dispatcher().addEventListenerWithFixedPriority(recorder("after"), 1);
    dispatcher().dispatchCustomEvent("e");
    EXPECT_EQ(heard, (Heard{"stopper"}));
}

TEST_F(EventDispatcherTest, KeyboardListenersHearPressAndRelease) {
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [&](KeyCode k, Event*) { heard.push_back("pressed " + std::to_string(int(k))); };
    keys->onKeyReleased = [&](KeyCode k, Event*) { heard.push_back("released " + std::to_string(int(k))); };
    dispatcher().addEventListenerWithSceneGraphPriority(keys, scene);
    app.backKey();
    // One call gives both a press and a release, each carrying the back key's code 6.
    EXPECT_EQ(heard, (Heard{"pressed 6", "released 6"}));
}

TEST_F(EventDispatcherTest, EscapeAndBackspaceGoOnAsTheBackKeyUnlessAListenerKeepsThem) {
    // A first listener that keeps only the key named `kept`; a second that records what reaches it.
    struct Case {
        KeyCode key;
        // NONE matches none of the dispatched keys, so the first listener then lets everything
        // through.
        KeyCode kept;
        Heard expected;
    };
    // Escape (7) and backspace (8) run through all listeners first and are then sent again as back
    // (6). Stopping the first pass also prevents the second, so "second" hears nothing at all. Tab
    // is not sent on, and a real back key is not delivered twice.
    const Case cases[] = {
        {KeyCode::ESCAPE, KeyCode::NONE, {"first 7", "second 7", "first 6", "second 6"}},
        {KeyCode::BACKSPACE, KeyCode::NONE, {"first 8", "second 8", "first 6", "second 6"}},
        {KeyCode::ESCAPE, KeyCode::ESCAPE, {"first 7"}},
        {KeyCode::BACKSPACE, KeyCode::BACKSPACE, {"first 8"}},
        {KeyCode::TAB, KeyCode::NONE, {"first 9", "second 9"}},
        {KeyCode::BACK, KeyCode::NONE, {"first 6", "second 6"}},
    };
    for (const Case& c : cases) {
        // Listeners of the previous round would otherwise still write to the log and spoil the
        // next case.
        dispatcher().removeAllEventListeners();
        heard.clear();
        auto* first = EventListenerKeyboard::create();
        first->onKeyReleased = [&](KeyCode k, Event* e) {
            heard.push_back("first " + std::to_string(int(k)));
            // Tests the key being delivered, not the one dispatched, so a repeat as the back key
            // is not stopped by a listener that keeps another key.
            if (k == c.kept) e->stopPropagation();
        };
        auto* second = EventListenerKeyboard::create();
        second->onKeyReleased = [&](KeyCode k, Event*) {
            heard.push_back("second " + std::to_string(int(k)));
        };
        dispatcher().addEventListenerWithFixedPriority(first, -1);
        dispatcher().addEventListenerWithFixedPriority(second, 1);
        dispatcher().dispatchKeyReleased(c.key);
        EXPECT_EQ(heard, c.expected) << int(c.key);
    }
}

TEST_F(EventDispatcherTest, ARegistrationIsRefusedTwiceAndForPriorityZero) {
    EventListenerCustom* l = recorder("l");
    dispatcher().addEventListenerWithFixedPriority(l, 1);
    // The second registration is ignored and the first one stays: the listener is counted once and
    // heard once.
    dispatcher().addEventListenerWithFixedPriority(l, 2);
    // Negative priorities run before the scene graph and positive ones after it, so zero has no
    // place among the fixed listeners and is refused.
    dispatcher().addEventListenerWithFixedPriority(recorder("zero"), 0);
    EXPECT_EQ(dispatcher().listenerCount(), 1u);
    dispatcher().dispatchCustomEvent("e");
    EXPECT_EQ(heard, (Heard{"l"}));
}

TEST_F(EventDispatcherTest, ACancelledTouchTellsItsClaimersOnceAndIsForgotten) {
    // Both claim (neither swallows); a listener that did not claim hears nothing of the cancel.
    dispatcher().addEventListenerWithFixedPriority(toucher("a", true, false), 1);
    dispatcher().addEventListenerWithFixedPriority(toucher("b", true, false), 2);
    dispatcher().addEventListenerWithFixedPriority(toucher("c", false, false), 3);
    dispatcher().dispatchTouchBegan(0, {1, 1});
    // A second finger with its own claims, to show later that cancelling touch 0 leaves it alone.
    dispatcher().dispatchTouchBegan(1, {2, 2});
    heard.clear();
    dispatcher().dispatchTouchCancelled(0, {3, 3});
    EXPECT_EQ(heard, (Heard{"a cancelled", "b cancelled"}));
    heard.clear();
    // The cancelled touch is gone: its later moves and its end reach no one; touch 1 lives on.
    dispatcher().dispatchTouchMoved(0, {4, 4});
    dispatcher().dispatchTouchEnded(0, {4, 4});
    EXPECT_EQ(heard, Heard{});
    // "a" and "b" still hold their claim on touch 1; "c" declined it at the start and stays
    // silent.
    dispatcher().dispatchTouchMoved(1, {5, 5});
    EXPECT_EQ(heard, (Heard{"a moved", "b moved"}));
    heard.clear();
    // Cancelling every touch (focus lost) ends touch 1 the same way, even while input is disabled.
    dispatcher().setInputEnabled(false);
    dispatcher().cancelAllTouches();
    // Input is enabled again before the end is sent, so the silence that follows shows the touch
    // was forgotten, not that input was off.
    dispatcher().setInputEnabled(true);
    EXPECT_EQ(heard, (Heard{"a cancelled", "b cancelled"}));
    heard.clear();
    dispatcher().dispatchTouchEnded(1, {6, 6});
    EXPECT_EQ(heard, Heard{});
}

// The dispatcher knows a scene-graph listener's target only as an EventTarget: a tree that is no scene
// is walked the same way, from what is drawn on top downwards, and a target that is not running hears
// nothing.
struct TreeTarget final : EventTarget {
    // Null for the root. Neither this pointer nor the child list owns anything; the test's local
    // objects must outlive the dispatch.
    TreeTarget* parent = nullptr;
    std::vector<TreeTarget*> children; // in drawing order
    // Splits the list: children before this index are drawn behind the node, the rest in front of
    // it.
    std::size_t below = 0;             // how many of them are drawn before this one
    bool running = true;
    // A child drawn below is inserted at the split and moves it up by one, so the list stays in
    // drawing order. Adding first, second and then under with the flag gives under, first, second
    // with a split of 1.
    void add(TreeTarget& child, bool drawnBelow = false) {
        child.parent = this;
        if (drawnBelow) {
            children.insert(children.begin() + static_cast<std::ptrdiff_t>(below), &child);
            ++below;
        } else {
            children.push_back(&child);
        }
    }
    EventTarget* eventParent() const override { return parent; }
    bool isEventTargetRunning() const override { return running; }
    std::size_t eventChildCount() const override { return children.size(); }
    EventTarget* eventChild(std::size_t index) const override { return children[index]; }
    std::size_t eventChildrenBelow() const override { return below; }
};

TEST(EventTargetTest, ListenersOfATreeThatIsNoSceneHearFromTheTopDown) {
    TreeTarget root, under, first, second, onSecond;
    root.add(first);
    root.add(second);
    root.add(under, true);
    second.add(onSecond);
    // With no stopped target every node runs. Stopping "first" must drop only its own line,
    // leaving the order of the others as it was.
    const struct {
        const char* name;
        TreeTarget* stopped;
        Heard expected;
    } cases[] = {
        {"all running", nullptr, {"onSecond", "second", "first", "root", "under"}},
        {"one not running", &first, {"onSecond", "second", "root", "under"}},
    };
    for (const auto& c : cases) {
        EventDispatcher dispatcher;
        Heard heard;
        auto listen = [&](TreeTarget& target, const std::string& label) {
            dispatcher.addEventListenerWithSceneGraphPriority(
                EventListenerCustom::create("e", [&heard, label](EventCustom*) { heard.push_back(label); }),
                &target);
        };
        // Registered in an order unlike the expected one, so the result must come from walking the
        // tree.
        listen(under, "under");
        listen(root, "root");
        listen(second, "second");
        listen(first, "first");
        listen(onSecond, "onSecond");
        // Sets the flag on every target in each round, so nothing carries over from the case
        // before.
        for (TreeTarget* t : {&root, &under, &first, &second, &onSecond})
            t->running = t != c.stopped;
        // Tells the dispatcher where to start the walk. Registration above works without it, but
        // the order can be found only from the root.
        dispatcher.setSceneRoot(&root);
        dispatcher.dispatchCustomEvent("e");
        EXPECT_EQ(heard, c.expected) << c.name;
        // The callbacks refer to the log, which is destroyed before the dispatcher because it was
        // declared after it, so they are dropped first.
        dispatcher.removeAllEventListeners();
    }
}

} // namespace
