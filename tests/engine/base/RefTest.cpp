/*
 * Checks who owns a reference-counted object and when it dies, using probes that set a flag from
 * their destructor. A new object starts with one reference, autorelease hands that reference to
 * the current thread's pool, and drain gives it up; RefPtr adds and drops references of its own.
 * The pool and the live count are shared by the tests on a thread, so the tests drain first and
 * compare counts with a value taken at the start.
 */
#include "engine/base/Ref.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A Ref that reports its own destruction.
class Probe : public engine::Ref {
public:
    // The flag may be null when a test does not care about the moment of destruction. Otherwise it
    // must outlive the probe, because the destructor writes through it.
    explicit Probe(bool* destroyed = nullptr) : destroyed_(destroyed) {}
    bool init() { return true; }
    // Returns a borrowed pointer: the one reference belongs to the pool, so the probe dies at the
    // next drain unless the caller retains it.
    static Probe* create(bool* destroyed) {
        auto* probe = new Probe(destroyed);
        probe->autorelease();
        return probe;
    }

protected:
    // With a protected destructor a test cannot delete a probe or put one on the stack, so it has
    // to end through its reference count.
    ~Probe() override {
        if (destroyed_) *destroyed_ = true;
    }

private:
    bool* destroyed_;
};

class FailingInit : public engine::Ref {
public:
    bool init(bool ok) { return ok; }
};

TEST(AutoreleasePoolTest, AutoreleasedObjectDiesAtDrain) {
    auto& pool = engine::AutoreleasePool::instance();
    pool.drain();
    bool destroyed = false;
    Probe* probe = Probe::create(&destroyed);
    EXPECT_TRUE(pool.contains(probe));
    EXPECT_EQ(probe->getReferenceCount(), 1);
    pool.drain();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(pool.size(), 0u);
}

TEST(AutoreleasePoolTest, RetainedObjectSurvivesDrainAndDiesWithLastReference) {
    auto& pool = engine::AutoreleasePool::instance();
    pool.drain();
    bool destroyed = false;
    {
        engine::RefPtr<Probe> holder(Probe::create(&destroyed));
        // One reference is the pool's and one is the holder's. The drain below removes the pool's,
        // which leaves 1.
        EXPECT_EQ(holder->getReferenceCount(), 2);
        pool.drain();
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(holder->getReferenceCount(), 1);
        engine::RefPtr<Probe> copy = holder;
        EXPECT_EQ(copy->getReferenceCount(), 2);
        // A move hands over the reference instead of adding one: copy becomes empty and the count
        // stays at 2, for holder and moved.
        engine::RefPtr<Probe> moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(moved->getReferenceCount(), 2);
    }
    EXPECT_TRUE(destroyed);
}

TEST(AutoreleasePoolTest, ObjectAutoreleasedDuringDrainWaitsForTheNextDrain) {
    auto& pool = engine::AutoreleasePool::instance();
    pool.drain();
    // Holds a second probe and autoreleases it from its destructor.
    struct Chain : engine::Ref {
        engine::Ref* next = nullptr;
        ~Chain() override {
            if (next) next->autorelease();
        }
    };
    bool destroyed = false;
    auto* chain = new Chain();
    // The probe's first reference is kept by the chain through a raw pointer, until the chain's
    // destructor passes it to the pool.
    chain->next = new Probe(&destroyed);
    chain->autorelease();
    // Destroying the chain adds the probe to the pool while that pool is being drained. The probe
    // must land in the next round, so it is alive afterwards and is the pool's single entry.
    pool.drain();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(pool.size(), 1u);
    pool.drain();
    EXPECT_TRUE(destroyed);
}

TEST(AutoreleasePoolTest, EachThreadHasItsOwnPoolDrainedWhenTheThreadEnds) {
    auto& mine = engine::AutoreleasePool::instance();
    mine.drain();
    bool mineDestroyed = false;
    Probe* kept = Probe::create(&mineDestroyed);
    bool otherDestroyed = false;
    const engine::AutoreleasePool* otherPool = nullptr;
    // Both flags start as the opposite of what is expected, so the test fails if the worker does
    // not set them.
    bool otherHeldIt = false, mineHeldIt = true;
    std::thread worker([&] {
        auto& pool = engine::AutoreleasePool::instance();
        otherPool = &pool;
        Probe* probe = Probe::create(&otherDestroyed);
        otherHeldIt = pool.contains(probe) && !pool.contains(kept);
        mineHeldIt = mine.contains(probe);
        // Never drained here: the thread's end releases it.
    });
    // The worker's pool is drained as its thread ends, so otherDestroyed has its final value only
    // after the join.
    worker.join();
    EXPECT_NE(otherPool, &mine);
    EXPECT_TRUE(otherHeldIt);
    EXPECT_FALSE(mineHeldIt);
    EXPECT_TRUE(otherDestroyed);
    // This thread's pool was left alone by the other thread's work and its end.
    EXPECT_FALSE(mineDestroyed);
    EXPECT_EQ(mine.size(), 1u);
    EXPECT_TRUE(mine.contains(kept));
    mine.drain();
    EXPECT_TRUE(mineDestroyed);
}

TEST(RefTest, LiveCountFollowsCreationAndDestruction) {
    engine::AutoreleasePool::instance().drain();
    // Taken after the drain, so objects left in the pool by earlier tests cannot lower the count
    // later on.
    const long before = engine::Ref::liveCount();
    Probe* probe = Probe::create(nullptr);
    EXPECT_EQ(engine::Ref::liveCount(), before + 1);
    probe->retain();
    engine::AutoreleasePool::instance().drain();
    EXPECT_EQ(engine::Ref::liveCount(), before + 1);
    // The drain has already given up the pool's reference, so this release drops the last one and
    // destroys the probe at once.
    probe->release();
    EXPECT_EQ(engine::Ref::liveCount(), before);
}

TEST(RefTest, CreateAutoreleasedReturnsNullAndFreesWhenInitFails) {
    engine::AutoreleasePool::instance().drain();
    const long before = engine::Ref::liveCount();
    EXPECT_EQ(engine::createAutoreleased<FailingInit>(false), nullptr);
    // The count is back without a drain, so the failed object was freed inside the call and not
    // left to the pool.
    EXPECT_EQ(engine::Ref::liveCount(), before);
    FailingInit* ok = engine::createAutoreleased<FailingInit>(true);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(engine::AutoreleasePool::instance().contains(ok));
    engine::AutoreleasePool::instance().drain();
    EXPECT_EQ(engine::Ref::liveCount(), before);
}

TEST(RefPtrTest, ResetAssignAndCompare) {
    engine::AutoreleasePool::instance().drain();
    bool firstGone = false, secondGone = false;
    engine::RefPtr<Probe> ptr(Probe::create(&firstGone));
    Probe* second = Probe::create(&secondGone);
    // The pool gives up its references to both probes. The first lives on through ptr, while the
    // second had no other owner.
    engine::AutoreleasePool::instance().drain();
    EXPECT_TRUE(secondGone); // nobody retained it
    EXPECT_FALSE(firstGone);

    Probe* third = Probe::create(nullptr);
    // Assigning a raw pointer retains the new probe and releases the old one, whose last reference
    // was ptr's.
    ptr = third;
    EXPECT_TRUE(firstGone);
    EXPECT_TRUE(ptr == third);
    (void)second;
    ptr.reset();
    EXPECT_FALSE(ptr);
    EXPECT_EQ(third->getReferenceCount(), 1); // only the pool's
    engine::AutoreleasePool::instance().drain();
}

} // namespace
