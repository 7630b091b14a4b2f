/*
 * Holds the process-wide Java VM pointer and hands out the JNIEnv that belongs to the calling
 * thread. attach() must run before forCurrentThread() can succeed, and after detach() it fails
 * again.
 */
#include "apps/android/JniEnvironment.h"

#include "engine/base/Log.h"

#include <atomic>

namespace android {

namespace {

constexpr const char* LOG_TAG = "JNI";

std::atomic<JavaVM*> loadedVm{nullptr};
std::atomic<JNIEnv*> loadingThreadEnv{nullptr};

} // namespace

void JniEnvironment::attach(JavaVM* vm, JNIEnv* mainThreadEnv) {
    loadedVm = vm;
    loadingThreadEnv = mainThreadEnv;
}

void JniEnvironment::detach() {
    loadedVm = nullptr;
    loadingThreadEnv = nullptr;
}

JavaVM* JniEnvironment::vm() {
    return loadedVm;
}

JNIEnv* JniEnvironment::mainThreadEnv() {
    return loadingThreadEnv;
}

JNIEnv* JniEnvironment::forCurrentThread() {
    // Read once, so the null check and the call use the same pointer even if detach() runs on
    // another thread.
    JavaVM* vm = loadedVm;
    if (!vm) {
        GT_LOGE(LOG_TAG, "no Java VM: the library was not loaded by Java");
        return nullptr;
    }
    void* env = nullptr;
    // GetEnv only looks the thread up; it does not attach it.
    const jint status = vm->GetEnv(&env, VERSION);
    if (status != JNI_OK || !env) {
        GT_LOGE(LOG_TAG, "this thread is not attached to the Java VM (status %d)", static_cast<int>(status));
        return nullptr;
    }
    return static_cast<JNIEnv*>(env);
}

} // namespace android
