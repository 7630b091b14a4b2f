#pragma once
// Objects handed over with Ref::autorelease() are released once when the pool is drained,
// which the engine does at the end of every frame (Engine::tick). Each thread has its own pool, drained
// by the engine that runs on that thread; what is left in it goes when the thread ends.
#include <vector>

namespace engine {

class Ref;

class AutoreleasePool {
public:
    // This thread's pool, the one Ref::autorelease() on this thread hands objects to.
    static AutoreleasePool& instance();
    ~AutoreleasePool();

    void add(Ref* object);
    // Releases every object added since the last drain (objects added while draining are kept for the next).
    void drain();
    bool contains(const Ref* object) const;
    std::size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

} // namespace engine
