#pragma once
// Intrusive reference counting. Every node, action, listener and texture is a Ref.
// A new Ref starts with a count of 1 owned by its creator; factories hand it to the
// AutoreleasePool, so it lives until the end of the frame unless something retains it.
#include <cstddef>
#include <new>
#include <utility>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    // Drops one reference; deletes the object when the count reaches 0.
    void release();
    // Puts the object into the current AutoreleasePool, which releases it once when drained.
    Ref* autorelease();
    int getReferenceCount() const { return refCount_; }

    // Number of Ref objects alive in the process (for leak checks in tests).
    static long liveCount();

protected:
    Ref();
    virtual ~Ref();

private:
    int refCount_ = 1;
};

// Allocates T without throwing, runs init(args...) and autoreleases it; null when allocation or init fails.
// The common shape of every static create() factory.
template <class T, class... Args> T* createAutoreleased(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (!object) return nullptr;
    if (!object->init(std::forward<Args>(args)...)) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

// The same with a named initialiser, e.g. createAutoreleasedWith<Sprite>(&Sprite::initWithFile, file).
template <class T, class Init, class... Args> T* createAutoreleasedWith(Init init, Args&&... args) {
    T* object = new (std::nothrow) T();
    if (!object) return nullptr;
    if (!(object->*init)(std::forward<Args>(args)...)) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

} // namespace engine

// Put in the body of a class whose constructor is protected so that the two factories above can build it.
#define GT_CREATE_FRIEND                                                                                     \
    template <class T_, class... A_> friend T_* ::engine::createAutoreleased(A_&&...);                       \
    template <class T_, class I_, class... A_> friend T_* ::engine::createAutoreleasedWith(I_, A_&&...)
