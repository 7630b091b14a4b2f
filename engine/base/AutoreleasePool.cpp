#include "engine/base/AutoreleasePool.h"

#include "engine/base/Ref.h"

#include <algorithm>

namespace engine {

AutoreleasePool& AutoreleasePool::instance() {
    // One per thread: an engine and its nodes live on one thread, and two engines on two threads never
    // share (or race on) a pool.
    thread_local AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Ref* object) {
    if (object) objects_.push_back(object);
}

void AutoreleasePool::drain() {
    // Releasing may destroy objects whose destructors autorelease others: those wait for the next drain.
    std::vector<Ref*> draining;
    draining.swap(objects_);
    for (Ref* object : draining)
        object->release();
}

AutoreleasePool::~AutoreleasePool() {
    // At the thread's end (for the main thread, at process exit): whatever was handed over and never drained
    // (work done outside a frame loop) goes now.
    while (!objects_.empty())
        drain();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

} // namespace engine
