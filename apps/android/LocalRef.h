#pragma once
// Owns one JNI local reference and deletes it when it goes, so a native call that runs many Java calls
// in one frame does not fill the frame's local reference table.
#include <jni.h>

#include <utility>

namespace android {

template <class T> class LocalRef {
public:
    LocalRef() = default;
    LocalRef(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
    ~LocalRef() { reset(); }
    LocalRef(LocalRef&& other) noexcept
        : env_(std::exchange(other.env_, nullptr)), ref_(std::exchange(other.ref_, nullptr)) {}
    LocalRef& operator=(LocalRef&& other) noexcept {
        if (this != &other) {
            reset();
            env_ = std::exchange(other.env_, nullptr);
            ref_ = std::exchange(other.ref_, nullptr);
        }
        return *this;
    }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;

    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }

    // Gives up ownership, e.g. of a reference returned to Java.
    T release() {
        env_ = nullptr;
        return std::exchange(ref_, nullptr);
    }

    void reset() {
        if (env_ && ref_) env_->DeleteLocalRef(ref_);
        ref_ = nullptr;
    }

private:
    JNIEnv* env_ = nullptr;
    T ref_ = nullptr;
};

} // namespace android
