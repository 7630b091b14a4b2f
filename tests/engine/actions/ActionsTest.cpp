// Actions on a node of a running scene, driven frame by frame through the engine.
#include "engine/actions/ActionTarget.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/Hide.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/ProgressFromTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/actions/TintTo.h"
#include "engine/scene/ProgressRing.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/support/CaseNames.h"
#include "tests/support/HeadlessApp.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace engine;
using testing_support::FRAME;
using testing_support::HeadlessApp;

class ActionsTest : public ::testing::Test {
protected:
    // The node has to hang in the running scene before a test starts, since the tests drive it by
    // advancing the engine and not by stepping its actions.
    void SetUp() override {
        Scene* scene = Scene::create();
        app.engine().runWithScene(scene);
        node = Node::create();
        scene->addChild(node);
    }

    HeadlessApp app;
    // A plain pointer that holds no reference: the scene keeps the node alive. A test that takes
    // the node out of the tree and still reads it must hold a RefPtr of its own.
    Node* node = nullptr;
};

TEST_F(ActionsTest, SequenceEndsExactlyAtTheSumOfItsParts) {
    bool called = false;
    node->runAction(Sequence::create({MoveBy::create(0.5f, Vec2(100, 0)), DelayTime::create(0.25f),
                                      CallFunc::create([&] { called = true; })}));
    // The parts add up to 0.5 + 0.25 = 0.75 s. One frame short of that the move is long finished,
    // so x is already 100, but the callback is still waiting; the next frame must run it and end
    // the sequence.
    app.advance(0.75f - FRAME);
    EXPECT_FALSE(called);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
    app.advance(FRAME);
    EXPECT_TRUE(called);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SequenceDurationIsTheSum) {
    // The tint has a duration of 0, so the sum is 0.2 + 0 + 0.3 = 0.5. The sequence is not run on
    // a node: its duration is known as soon as it is created.
    Sequence* sequence =
        Sequence::create({DelayTime::create(0.2f), TintTo::create(0, 1, 2, 3), MoveBy::create(0.3f, {})});
    ASSERT_NE(sequence, nullptr);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 0.5f);
}

TEST_F(ActionsTest, SequenceCarriesLeftoverTimeIntoTheNextPart) {
    node->runAction(Sequence::create({MoveBy::create(0.1f, Vec2(10, 0)), MoveBy::create(0.1f, Vec2(0, 10))}));
    // The first move uses 0.1 s and leaves 0.05 s, half of the second move's 0.1 s, so y reaches 5
    // in the same tick. If the leftover were dropped, y would still be 0.
    app.engine().tick(0.15f); // one long frame covers the first part and half of the second
    EXPECT_NEAR(node->getPositionX(), 10, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 5, 1e-3);
}

TEST_F(ActionsTest, InstantPartsRunAsSoonAsTheyAreReached) {
    int calls = 0;
    node->runAction(Sequence::create({CallFunc::create([&] { ++calls; }), CallFunc::create([&] { ++calls; }),
                                      DelayTime::create(1), CallFunc::create([&] { ++calls; })}));
    // Both callbacks ahead of the delay run in this single step. They use up no time, so the third
    // comes when the total reaches 1 s, which is this frame plus the advance below.
    app.step();
    EXPECT_EQ(calls, 2);
    app.advance(1.0f - FRAME);
    EXPECT_EQ(calls, 3);
}

TEST_F(ActionsTest, RelativeMoveStartsWhereTheNodeIsWhenItStarts) {
    node->setPosition(10, 10);
    // The start point is read when the move begins at 0.5 s, not when the sequence is handed over.
    // From (50, 0) the move is half done at 0.75 s, at (100, -5), and ends at (150, -10); a start
    // taken too early, at x 10, would end at 110.
    node->runAction(Sequence::create({DelayTime::create(0.5f), MoveBy::create(0.5f, Vec2(100, -10))}));
    app.advance(0.25f);
    node->setPosition(50, 0); // moved by someone else while the move waits
    app.advance(0.5f);
    EXPECT_NEAR(node->getPositionX(), 100, 0.5);
    EXPECT_NEAR(node->getPositionY(), -5, 0.5);
    app.advance(0.25f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 150);
    EXPECT_FLOAT_EQ(node->getPositionY(), -10);
}

struct IntervalCase : testing_support::NamedCase {
    // The case holds functions and not ready actions because the parameter list is built before a
    // test has its app and node. Prepare sets the starting state, make creates the action, and
    // read turns the property into numbers.
    std::function<void(Node*)> prepare;
    std::function<Action*()> make;
    std::function<std::vector<float>(Node*)> read;
    // Expected values in the order in which read returns them.
    std::vector<float> half, end;
};

// Inheriting from ActionsTest gives the parameterised cases the same scene and node, set up afresh
// for each case.
class IntervalActionTest : public ActionsTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(IntervalActionTest, IsHalfWayAtHalfTimeAndExactAtTheEnd) {
    const IntervalCase& c = GetParam();
    c.prepare(node);
    node->runAction(c.make());
    app.advance(0.5f);
    const std::vector<float> half = c.read(node);
    // The sizes must agree before the loop below uses one index for both vectors.
    ASSERT_EQ(half.size(), c.half.size());
    // The halfway check allows a little over 1 because colour and opacity are whole numbers and
    // frames need not land exactly on the half second. The end gets no such room: it must equal
    // the target exactly.
    for (std::size_t i = 0; i < half.size(); ++i)
        EXPECT_NEAR(half[i], c.half[i], 1.01f) << c.name << " value " << i;
    app.advance(0.5f);
    EXPECT_EQ(c.read(node), c.end) << c.name;
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Actions, IntervalActionTest,
    ::testing::Values(IntervalCase{"MoveTo",
                                   [](Node* n) { n->setPosition(0, 100); },
                                   [] { return MoveTo::create(1, Vec2(200, 0)); },
                                   [](Node* n) {
                                       return std::vector<float>{n->getPositionX(), n->getPositionY()};
                                   },
                                   {100, 50},
                                   {200, 0}},
                      IntervalCase{"ScaleTo uniform",
                                   [](Node*) {},
                                   [] { return ScaleTo::create(1, 3); },
                                   [](Node* n) {
                                       // Nothing is prepared here, so the case rests on a new
                                       // node's scale of 1: halfway to 3 is 2.
                                       return std::vector<float>{n->getScaleX(), n->getScaleY()};
                                   },
                                   {2, 2},
                                   {3, 3}},
                      IntervalCase{"ScaleTo x and y",
                                   [](Node* n) { n->setScale(1, 2); },
                                   [] { return ScaleTo::create(1, 3, 0); },
                                   [](Node* n) {
                                       // The two axes move in opposite directions, x from 1 to 3
                                       // and y from 2 down to 0, so a mix-up between them shows at
                                       // the half and at the end.
                                       return std::vector<float>{n->getScaleX(), n->getScaleY()};
                                   },
                                   {2, 1},
                                   {3, 0}},
                      IntervalCase{"TintTo",
                                   [](Node* n) { n->setColor(Color3B(0, 100, 255)); },
                                   [] { return TintTo::create(1, 200, 100, 55); },
                                   [](Node* n) {
                                       // One channel rises from 0 to 200, one stays at 100 and one
                                       // falls from 255 to 55. The falling one would show a
                                       // difference computed in unsigned bytes, which would wrap.
                                       const Color3B c = n->getColor();
                                       return std::vector<float>{float(c.r), float(c.g), float(c.b)};
                                   },
                                   {100, 100, 155},
                                   {200, 100, 55}},
                      IntervalCase{"FadeTo",
                                   [](Node* n) { n->setOpacity(255); },
                                   [] { return FadeTo::create(1, 55); },
                                   [](Node* n) { return std::vector<float>{float(n->getOpacity())}; },
                                   {155},
                                   {55}},
                      IntervalCase{"RotateBy",
                                   [](Node* n) { n->setRotation(30); },
                                   [] { return RotateBy::create(1, -90); },
                                   [](Node* n) { return std::vector<float>{n->getRotation()}; },
                                   {-15},
                                   {-60}}),
    [](const ::testing::TestParamInfo<IntervalCase>& info) {
        // A GoogleTest name may not hold spaces, so "ScaleTo x and y" becomes "ScaleTo_x_and_y".
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST_F(ActionsTest, InstantTintChangesTheColourOnTheFirstStep) {
    node->runAction(TintTo::create(0, Color3B(1, 2, 3)));
    // Handing over the action changes nothing by itself, even with a duration of 0; the colour is
    // set by the first step.
    EXPECT_EQ(node->getColor(), Color3B::WHITE);
    app.step();
    EXPECT_EQ(node->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ZeroDurationIntervalCompletesOnItsFirstStep) {
    node->runAction(MoveTo::create(0, Vec2(7, 8)));
    // Elapsed time and duration are both 0 here, so progress cannot come from dividing one by the
    // other; the action must still land on its target and finish.
    app.engine().tick(0);
    EXPECT_EQ(node->getPosition(), Vec2(7, 8));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ShowAndHide) {
    node->runAction(Sequence::create({Hide::create(), DelayTime::create(0.5f), Show::create()}));
    app.step();
    EXPECT_FALSE(node->isVisible());
    app.advance(0.5f);
    EXPECT_TRUE(node->isVisible());
}

TEST_F(ActionsTest, RepeatForeverRestartsWithoutLosingTime) {
    node->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    // Two and a half turns of 90 degrees make 225. The rotation is relative, so each pass goes on
    // from where the last one ended, and the loop still counts as one running action.
    app.advance(2.5f);
    EXPECT_NEAR(node->getRotation(), 225, 0.01);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    int beats = 0;
    node->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { ++beats; })})));
    // Beats fall at 0.5, 1.0, 1.5 and 2.0 s. If each restart lost a frame, the fourth would come
    // after the 2 s are over and the count would be 3.
    app.advance(2.0f);
    EXPECT_EQ(beats, 4);
}

TEST_F(ActionsTest, ProgressFromToDrivesARing) {
    ProgressRing* ring = ProgressRing::create(Sprite::create());
    ASSERT_NE(ring, nullptr);
    node->addChild(ring);
    // The action runs on the ring itself and not on its parent node. Halfway from 20 to 80 is 50.
    ring->runAction(ProgressFromTo::create(1, 20, 80));
    app.advance(0.5f);
    EXPECT_NEAR(ring->getPercentage(), 50, 1.0);
    app.advance(0.5f);
    EXPECT_FLOAT_EQ(ring->getPercentage(), 80);
}

TEST_F(ActionsTest, ProgressFromToOnAPlainNodeDoesNothing) {
    // The target has no percentage to set, yet the action must run out its 0.1 s and be removed
    // like other actions.
    node->runAction(ProgressFromTo::create(0.1f, 0, 100));
    app.advance(0.2f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, CleanupStopsActionsAndTimers) {
    // Taking the node out of the scene releases the scene's reference, so this one keeps it alive
    // for the checks that follow.
    RefPtr<Node> keep(node);
    int ticks = 0;
    node->runAction(MoveBy::create(1, Vec2(100, 0)));
    node->schedule([&](float) { ++ticks; }, 0, "tick");
    app.advance(0.5f);
    // Position and tick count are noted just before the removal, halfway through the move. A
    // further second of engine time must leave both as they are, which shows that neither the
    // action nor the timer is still being driven.
    const float x = node->getPositionX();
    const int ticksBefore = ticks;
    node->removeFromParentAndCleanup(true);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(node->isScheduled("tick"));
    app.advance(1);
    EXPECT_EQ(node->getPositionX(), x);
    EXPECT_EQ(ticks, ticksBefore);
}

TEST_F(ActionsTest, ACallbackMayRemoveItsOwnNode) {
    bool after = false;
    // Both callbacks are instant and would run in the same step, so the sequence must notice
    // between its parts that the first one has stopped it. Nothing here holds the node after its
    // removal, which is why the final count is asked of the action manager and not of the node.
    node->runAction(Sequence::create(
        {CallFunc::create([this] { node->removeFromParent(); }), CallFunc::create([&] { after = true; })}));
    app.advance(0.1f);
    EXPECT_FALSE(after);
    EXPECT_EQ(app.engine().actionManager().getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, StoppingByTagLeavesOtherActions) {
    // The pointer is compared only while the action still runs. Once it is stopped the node may
    // have released it, so the later checks go through the node.
    Action* tagged = MoveBy::create(1, Vec2(10, 0));
    tagged->setTag(7);
    node->runAction(tagged);
    node->runAction(RotateBy::create(1, 10));
    EXPECT_EQ(node->getActionByTag(7), tagged);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, CloneRunsOnAnotherTarget) {
    Node* other = Node::create();
    node->getParent()->addChild(other);
    Action* move = MoveBy::create(0.5f, Vec2(0, 40));
    node->runAction(move);
    // An action keeps its own target and progress, so one object cannot drive two nodes. The copy
    // is made after the original was started but before a frame has passed, and both nodes must
    // travel the full 40.
    other->runAction(move->clone());
    app.advance(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 40);
    EXPECT_FLOAT_EQ(other->getPositionY(), 40);
}

} // namespace

namespace {

// With reduced motion a motion action jumps to its end on its first step and then waits out its
// duration; what follows it runs at the same moment either way. Colour and opacity still change over
// time, and loops hold still.
TEST_F(ActionsTest, ReducedMotionJumpsToTheEndAndKeepsEveryDuration) {
    struct Case {
        const char* name;
        // Called again for each run, because every row runs twice, once with motion and once
        // reduced, and a finished action is not used again.
        std::function<Action*()> make;
        std::function<float()> read;
        float start, end;
        bool motion; // jumps with reduced motion
    };
    const Case cases[] = {
        {"MoveTo", [] { return MoveTo::create(0.5f, Vec2(100, 0)); }, [this] { return node->getPositionX(); },
         0, 100, true},
        {"MoveBy", [] { return MoveBy::create(0.5f, Vec2(0, 80)); }, [this] { return node->getPositionY(); },
         0, 80, true},
        {"ScaleTo", [] { return ScaleTo::create(0.5f, 3.0f); }, [this] { return node->getScaleX(); }, 1, 3,
         true},
        {"RotateBy", [] { return RotateBy::create(0.5f, 90.0f); }, [this] { return node->getRotation(); }, 0,
         90, true},
        {"FadeTo", [] { return FadeTo::create(0.5f, 55); }, [this] { return float(node->getOpacity()); }, 255,
         55, false},
    };
    for (bool reduced : {false, true}) {
        for (const Case& c : cases) {
            // The rows share one node, so what the last row changed is put back first. Otherwise a
            // MoveBy, for instance, would start from where the earlier move ended and miss its
            // expected end.
            app.engine().setReducedMotion(reduced);
            node->stopAllActions();
            node->setPosition(0, 0);
            node->setScale(1);
            node->setRotation(0);
            node->setOpacity(255);
            // Stays at -1 if the follower does not run, which lies far outside the range accepted
            // below.
            float calledAt = -1;
            const double startedAt = app.engine().getTotalTime();
            // Make returns a plain Action while a sequence takes actions with a duration. The cast
            // holds because each row creates such an action; a RepeatForever must not be added to
            // this table.
            node->runAction(Sequence::create({static_cast<FiniteTimeAction*>(c.make()), CallFunc::create([&] {
                                                  // The time is taken relative to the start of the
                                                  // run, since the engine's clock keeps going from one
                                                  // row to the next.
                                                  calledAt = float(app.engine().getTotalTime() - startedAt);
                                              })}));
            app.advance(0.25f);
            const float halfway = c.read();
            // A motion row with reduced motion must already stand at its end. The others must be
            // near the middle, within a tenth of the distance: 50 give or take 10 for MoveTo, 155
            // give or take 20 for FadeTo, which fades over time in both modes.
            if (reduced && c.motion)
                EXPECT_FLOAT_EQ(halfway, c.end) << c.name;
            else
                EXPECT_NEAR(halfway, (c.start + c.end) / 2, std::fabs(c.end - c.start) * 0.1f)
                    << c.name << reduced;
            // This brings the run to 0.65 s, past the half second of the action, so the follower
            // has had its turn.
            app.advance(0.4f);
            EXPECT_FLOAT_EQ(c.read(), c.end) << c.name;
            // The follower runs after the full half second, with motion or without.
            EXPECT_NEAR(calledAt, 0.5f + FRAME, FRAME + 0.001f) << c.name << reduced;
        }
    }
}

TEST_F(ActionsTest, ReducedMotionHoldsALoopStill) {
    app.engine().setReducedMotion(true);
    node->runAction(RepeatForever::create(RotateBy::create(1.0f, 360.0f)));
    // At full motion the loop would stand at 180 degrees by now. A jump to the end of each pass
    // would spin the node without pause, so a loop does not move at all.
    app.advance(0.5f);
    EXPECT_FLOAT_EQ(node->getRotation(), 0.0f);
    // The loop was started under reduced motion and is still running. That it turns now shows that
    // the setting is looked at while the action runs, not just at its start.
    app.engine().setReducedMotion(false);
    app.advance(0.25f);
    EXPECT_GT(node->getRotation(), 0.0f);
}

} // namespace

namespace {

TEST_F(ActionsTest, ReducedMotionShowsOnlyTheLastOfARunOfAbsoluteMotionsOfOneKind) {
    // x seen at 0.05 s and at 0.25 s of each sequence, with reduced motion.
    struct Case {
        const char* name;
        std::function<Action*()> make;
        // Each sequence lasts 0.2 s. The early reading falls inside the first part, which takes
        // 0.16 s, and the late one comes after the end.
        float early, late;
    };
    const Case cases[] = {
        // An overshoot: no stop at 130, the node waits at its start and lands on 100.
        {"overshoot",
         [] {
             // Both parts set an absolute position, so the first can be left out without changing
             // where the node ends: x stays at 0 until the second part jumps to 100.
             return Sequence::create(
                 {MoveTo::create(0.16f, Vec2(130, 0)), MoveTo::create(0.04f, Vec2(100, 0))});
         },
         0, 100},
        // Relative moves add up: each one jumps.
        {"relative",
         [] {
             // Here no part may be skipped: 30 and then 30 - 10 = 20. Leaving out the first would
             // end at -10.
             return Sequence::create(
                 {MoveBy::create(0.16f, Vec2(30, 0)), MoveBy::create(0.04f, Vec2(-10, 0))});
         },
         30, 20},
        // Different kinds: the move jumps even though a scale follows it.
        {"mixed",
         [] {
             // The scale says nothing about position, so skipping the move would lose the 70 for
             // good.
             return Sequence::create({MoveTo::create(0.16f, Vec2(70, 0)), ScaleTo::create(0.04f, 2.0f)});
         },
         70, 70},
    };
    app.engine().setReducedMotion(true);
    for (const Case& c : cases) {
        node->stopAllActions();
        // The reset gives each row x = 0 to start from, which the overshoot row's early value
        // depends on, and undoes the scale of 2 that the mixed row leaves behind.
        node->setPosition(0, 0);
        node->setScale(1);
        node->runAction(c.make());
        app.advance(0.05f);
        EXPECT_FLOAT_EQ(node->getPositionX(), c.early) << c.name;
        app.advance(0.2f);
        EXPECT_FLOAT_EQ(node->getPositionX(), c.late) << c.name;
    }
}

// An action knows its target only as an ActionTarget: one that is no node is driven the same way, and
// its own word decides reduced motion.
struct PointTarget final : ActionTarget {
    // The one property this target really stores. The others report fixed values and ignore what
    // is set, which is enough for a move.
    Vec2 position;
    bool reduced = false;
    Vec2 actionPosition() const override { return position; }
    void setActionPosition(const Vec2& p) override { position = p; }
    Vec2 actionScale() const override { return {1, 1}; }
    void setActionScale(float, float) override {}
    float actionRotation() const override { return 0; }
    void setActionRotation(float) override {}
    uint8_t actionOpacity() const override { return 255; }
    void setActionOpacity(uint8_t) override {}
    Color3B actionColor() const override { return {}; }
    void setActionColor(const Color3B&) override {}
    void setActionVisible(bool) override {}
    // The target answers for itself, so the test can switch reduced motion without an engine.
    bool isActionMotionReduced() const override { return reduced; }
};

TEST(ActionTargetTest, AMoveDrivesATargetThatIsNoNodeAndFollowsItsReducedMotion) {
    const struct {
        const char* name;
        bool reduced;
        // Halfway from (10, 10) to (20, 30) is (15, 20). With reduced motion the target is at the
        // end by then.
        Vec2 afterHalf;
    } cases[] = {{"with motion", false, {15, 20}}, {"reduced motion", true, {20, 30}}};
    for (const auto& c : cases) {
        PointTarget target;
        target.position = Vec2(10, 10);
        target.reduced = c.reduced;
        // No action manager takes part here, so this reference is what keeps the action alive
        // through the steps.
        RefPtr<MoveTo> move(MoveTo::create(1, Vec2(20, 30)));
        ASSERT_NE(move.get(), nullptr);
        // Starting must come before the first step: it gives the action its target, whose position
        // at this moment is the start of the move.
        move->startWithTarget(&target);
        move->step(0.5f);
        EXPECT_NEAR(target.position.x, c.afterHalf.x, 1e-4f) << c.name;
        EXPECT_NEAR(target.position.y, c.afterHalf.y, 1e-4f) << c.name;
        move->step(0.5f);
        // The second half second completes the duration in both cases. After a jump the action
        // still has to be stepped through its full time before it is done.
        EXPECT_TRUE(move->isDone()) << c.name;
        EXPECT_NEAR(target.position.x, 20, 1e-4f) << c.name;
        EXPECT_NEAR(target.position.y, 30, 1e-4f) << c.name;
    }
}

} // namespace
