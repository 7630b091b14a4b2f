// Keyed timers, repeats, delays and the main-thread queue, on a scheduler of its own.
#include "engine/base/Scheduler.h"
#include "tests/support/CaseNames.h"

#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

using engine::Scheduler;
constexpr float FRAME = 1.0f / 60.0f;

// Advances the scheduler in whole frames. Adding 0.5 before the cast rounds to the nearest count,
// so 0.5 s minus one frame gives 29 updates even if the division comes out slightly below 29.
void run(Scheduler& scheduler, float seconds) {
    const int frames = static_cast<int>(seconds / FRAME + 0.5f);
    for (int i = 0; i < frames; ++i)
        scheduler.update(FRAME);
}

int target = 0, other = 0; // addresses stand for nodes

TEST(SchedulerTest, OneShotFiresOnceAfterItsDelay) {
    Scheduler scheduler;
    int fired = 0;
    scheduler.scheduleOnce([&](float) { ++fired; }, &target, 0.5f, "once");
    // After 29 frames the delay is one frame short, and the single update that follows makes the
    // timer due.
    run(scheduler, 0.5f - FRAME);
    EXPECT_EQ(fired, 0);
    scheduler.update(FRAME);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(scheduler.isScheduled("once", &target));
    run(scheduler, 1);
    EXPECT_EQ(fired, 1);
}

TEST(SchedulerTest, ZeroDelayOneShotFiresOnTheNextUpdate) {
    Scheduler scheduler;
    int fired = 0;
    scheduler.scheduleOnce([&](float) { ++fired; }, &target, 0, "now");
    EXPECT_EQ(fired, 0);
    // No time passes in this update, yet the one-shot still fires: a zero delay means the next
    // update, not the next moment in time.
    scheduler.update(0);
    EXPECT_EQ(fired, 1);
    scheduler.update(FRAME);
    EXPECT_EQ(fired, 1);
}

TEST(SchedulerTest, ReschedulingAKeyOnlyChangesItsInterval) {
    Scheduler scheduler;
    int frame = 0, second = 0;
    std::vector<int> firedAt;
    // The callback reads frame when it is called, so firedAt collects the index of the update in
    // which each call happened.
    scheduler.schedule([&](float) { firedAt.push_back(frame); }, &target, 1.0f, false, "beat");
    for (; frame < 30; ++frame)
        scheduler.update(FRAME);
    EXPECT_TRUE(firedAt.empty());
    // The key is already in use for this target, so the existing timer takes the new interval and
    // keeps both its callback and the time it has waited.
    scheduler.schedule([&](float) { ++second; }, &target, 0.25f, false, "beat");
    for (; frame < 90; ++frame)
        scheduler.update(FRAME);
    EXPECT_EQ(second, 0); // the first callback stays
    ASSERT_EQ(firedAt.size(), 5u);
    EXPECT_EQ(firedAt[0], 30); // the half second already waited makes it due at once
    // The half second already waited covers two of the new intervals, so the gap between the first
    // two calls is left out and the spacing is checked from the second call on.
    for (std::size_t i = 2; i < firedAt.size(); ++i)
        EXPECT_EQ(firedAt[i] - firedAt[i - 1], 15); // 0.25 s
    EXPECT_TRUE(scheduler.isScheduled("beat", &target));
}

TEST(SchedulerTest, KeysArePerTarget) {
    Scheduler scheduler;
    int mine = 0, theirs = 0;
    // An interval of 0 means a call in every update. Both timers use the key "k" and run side by
    // side, because the target is part of what identifies a timer.
    scheduler.schedule([&](float) { ++mine; }, &target, 0, false, "k");
    scheduler.schedule([&](float) { ++theirs; }, &other, 0, false, "k");
    scheduler.update(FRAME);
    scheduler.unscheduleAllForTarget(&target);
    scheduler.update(FRAME);
    EXPECT_EQ(mine, 1);
    // One call came from each of the two updates; removing the timers of target left this one
    // running.
    EXPECT_EQ(theirs, 2);
    EXPECT_FALSE(scheduler.isScheduled("k", &target));
    EXPECT_TRUE(scheduler.isScheduled("k", &other));
}

// repeat counts the calls after the first, so 2 gives three calls. A delay above zero sets the
// time of the first call in place of the interval: with interval 0.5, repeat 1 and delay 1, the
// calls come at 1 s and 1.5 s, so 1.4 s sees one call and 1.5 s sees two. With no delay the first
// call comes after one interval, which is why an endless 1 s timer makes three calls in 3 s.
struct RepeatCase {
    float interval;
    unsigned repeat;
    float delay;
    float seconds;
    int expectedCalls;
};

class SchedulerRepeatTest : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(SchedulerRepeatTest, FiresRepeatPlusOneTimes) {
    const RepeatCase& c = GetParam();
    Scheduler scheduler;
    int calls = 0;
    scheduler.schedule([&](float) { ++calls; }, &target, c.interval, c.repeat, c.delay, false, "r");
    run(scheduler, c.seconds);
    EXPECT_EQ(calls, c.expectedCalls);
}

INSTANTIATE_TEST_SUITE_P(Repeats, SchedulerRepeatTest,
                         ::testing::Values(RepeatCase{0.5f, 2, 0, 10, 3},   // three calls, then gone
                                           RepeatCase{0.5f, 0, 1, 10, 1},   // a delayed one-shot
                                           RepeatCase{0.5f, 1, 1, 1.4f, 1}, // first call at the delay
                                           RepeatCase{0.5f, 1, 1, 1.5f, 2}, // then one interval later
                                           RepeatCase{1, Scheduler::REPEAT_FOREVER, 0, 3, 3},
                                           RepeatCase{0, 4, 0, 10 * FRAME, 5}),
                         [](const auto& info) {
                             const RepeatCase& c = info.param;
                             return testing_support::indexedName(info.index,
                                                                 "Every " + std::to_string(c.interval) +
                                                                     " s repeat " + std::to_string(c.repeat) +
                                                                     " delay " + std::to_string(c.delay));
                         }); // every frame, five times

TEST(SchedulerTest, LongFrameFiresOncePerCoveredInterval) {
    Scheduler scheduler;
    int calls = 0;
    scheduler.schedule([&](float) { ++calls; }, &target, 0.1f, false, "fast");
    // The frame covers the intervals ending at 0.1, 0.2 and 0.3 s, and the remaining 0.05 s is too
    // short for a fourth call.
    scheduler.update(0.35f);
    EXPECT_EQ(calls, 3);
}

TEST(SchedulerTest, CallbacksMayUnscheduleAndSchedule) {
    Scheduler scheduler;
    int self = 0, added = 0;
    scheduler.schedule(
        [&](float) {
            ++self;
            // The callback removes the very timer that is running it and then adds another, so the
            // scheduler has to cope with its list changing in the middle of an update.
            scheduler.unschedule("self", &target);
            scheduler.schedule([&](float) { ++added; }, &target, 0, false, "added");
        },
        &target, 0, false, "self");
    scheduler.update(FRAME);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(added, 0); // starts with the next update
    scheduler.update(FRAME);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(added, 1);
}

TEST(SchedulerTest, AOneShotMayScheduleItsOwnKeyAgain) {
    Scheduler scheduler;
    int calls = 0;
    // The lambda refers to itself through this variable, so it needs a named std::function, which
    // must live as long as the scheduler may call it.
    std::function<void(float)> again = [&](float) {
        // The finished one-shot must have given up its key by the time its callback runs.
        // Otherwise this call would only change the interval of the old timer and the chain would
        // stop after one call. Calls one and two schedule again, and the third does not.
        if (++calls < 3) scheduler.scheduleOnce(again, &target, 0, "again");
    };
    scheduler.scheduleOnce(again, &target, 0, "again");
    run(scheduler, 5 * FRAME);
    EXPECT_EQ(calls, 3);
}

// The limit caps the answer and is also what comes back when no timer is going to fire. Each case
// prepares a scheduler and gives the seconds that should then remain.
TEST(SchedulerTest, SaysHowLongUntilTheNextTimerIsDue) {
    constexpr float LIMIT = 2.0f;
    struct Case {
        const char* name;
        std::function<void(Scheduler&)> setUp;
        float expected;
    };
    const auto nothing = [](float) {};
    const Case cases[] = {
        {"nothing scheduled", [](Scheduler&) {}, LIMIT},
        {"an interval timer part-way",
         [&](Scheduler& s) {
             s.schedule(nothing, &target, 1.0f, false, "tick");
             // 0.4 s of the 1 s interval has passed, which leaves 0.6 s.
             run(s, 0.4f);
         },
         0.6f},
        {"the sooner of two timers",
         [&](Scheduler& s) {
             s.schedule(nothing, &target, 1.0f, false, "tick");
             s.scheduleOnce(nothing, &other, 0.25f, "once");
         },
         0.25f},
        {"a one-shot's delay",
         [&](Scheduler& s) {
             s.scheduleOnce(nothing, &target, 0.5f, "once");
             run(s, 0.2f);
         },
         0.3f},
        {"an interval timer after its delay",
         [&](Scheduler& s) {
             s.schedule(nothing, &target, 1.0f, Scheduler::REPEAT_FOREVER, 0.5f, false, "late");
             // The first call came at 0.5 s, when the delay ended. Since then 0.2 s of the 1 s
             // interval has passed, so 0.8 s remain.
             run(s, 0.7f);
         },
         0.8f},
        {"a timer beyond the limit", [&](Scheduler& s) { s.scheduleOnce(nothing, &target, 5.0f, "far"); },
         LIMIT},
        {"an every-frame timer", [&](Scheduler& s) { s.schedule(nothing, &target, 0, false, "frame"); }, 0},
        {"a paused every-frame timer",
         [&](Scheduler& s) {
             s.schedule(nothing, &target, 0, false, "frame");
             // Without the pause the answer would be 0, as in the case before. A paused timer is
             // left out of the search.
             s.pauseTarget(&target);
         },
         LIMIT},
        {"a one-shot used up",
         [&](Scheduler& s) {
             s.scheduleOnce(nothing, &target, 0.1f, "once");
             run(s, 0.2f);
         },
         LIMIT},
        {"a timer a callback added, from its own start",
         [&](Scheduler& s) {
             // The new timer is created during an update, and the time of that update must not
             // count towards it, so the full second remains.
             s.scheduleOnce([&s, nothing](float) { s.scheduleOnce(nothing, &other, 1.0f, "added"); }, &target,
                            0, "adds");
             // This timer has nearly 10 s to go, well beyond the limit, so it does not decide the
             // answer.
             s.schedule(nothing, &other, 10.0f, false, "slow");
             s.update(FRAME);
         },
         1.0f},
    };
    for (const Case& c : cases) {
        // Every case gets a new scheduler, because the cases reuse the same targets and keys.
        Scheduler scheduler;
        c.setUp(scheduler);
        // The tolerance absorbs the rounding error that builds up when many frames of 1/60 s are
        // added.
        EXPECT_NEAR(scheduler.secondsUntilNextTimer(LIMIT), c.expected, 1e-3f) << c.name;
    }
}

TEST(SchedulerTest, PausedTargetsWait) {
    Scheduler scheduler;
    int calls = 0;
    scheduler.schedule([&](float) { ++calls; }, &target, 0, false, "p");
    scheduler.pauseTarget(&target);
    run(scheduler, 0.5f);
    EXPECT_EQ(calls, 0);
    scheduler.resumeTarget(&target);
    scheduler.update(FRAME);
    // One call, not one for each of the 30 frames spent paused: missed updates are not made up.
    EXPECT_EQ(calls, 1);
}

TEST(SchedulerTest, WorkFromAnotherThreadRunsAtTheStartOfTheNextUpdate) {
    Scheduler scheduler;
    std::vector<std::string> order;
    scheduler.schedule([&](float) { order.push_back("timer"); }, &target, 0, false, "t");
    std::thread worker([&] { scheduler.performFunctionInMainThread([&] { order.push_back("queued"); }); });
    // Joining first makes sure the function is queued before the update, and shows that queueing
    // alone does not run it.
    worker.join();
    EXPECT_TRUE(order.empty());
    scheduler.update(FRAME);
    // The queued function comes first even though the timer was scheduled before it.
    EXPECT_EQ(order, (std::vector<std::string>{"queued", "timer"}));
    scheduler.update(FRAME);
    EXPECT_EQ(order.size(), 3u); // the queued work ran once
}

TEST(SchedulerTest, PostUpdateHookRunsAfterTheTimers) {
    Scheduler scheduler;
    std::vector<std::string> order;
    scheduler.schedule([&](float) { order.push_back("timer"); }, &target, 0, false, "t");
    // The hook runs once per update, when the timers are through, so it sees whatever their
    // callbacks changed in the same frame.
    scheduler.setPostUpdateHook([&](float) { order.push_back("actions"); });
    scheduler.update(FRAME);
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "actions"}));
}

} // namespace
