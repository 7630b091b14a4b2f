/*
 * Counts references inside each object, which deletes itself when release() brings the count to
 * zero, and keeps an atomic tally of live objects through constructor and destructor.
 */
#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"

#include <atomic>
#include <cassert>

namespace engine {

namespace {
std::atomic<long> liveRefs{0};
}

Ref::Ref() {
    ++liveRefs;
}

Ref::~Ref() {
    --liveRefs;
}

void Ref::retain() {
    assert(refCount_ > 0);
    ++refCount_;
}

void Ref::release() {
    assert(refCount_ > 0);
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

long Ref::liveCount() {
    return liveRefs.load();
}

} // namespace engine
