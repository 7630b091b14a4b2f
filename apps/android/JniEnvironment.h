#pragma once
// The Java virtual machine the library was loaded into. JNI_OnLoad records it with the JNIEnv of the
// loading thread (the app's main thread); each Java call then asks the VM for the JNIEnv of the thread
// it runs on, since a JNIEnv is only valid on its own thread.
#include <jni.h>

namespace android {

class JniEnvironment {
public:
    static constexpr jint VERSION = JNI_VERSION_1_6;

    // Called by JNI_OnLoad / JNI_OnUnload.
    static void attach(JavaVM* vm, JNIEnv* mainThreadEnv);
    static void detach();

    static JavaVM* vm();
    // The JNIEnv of the thread that loaded the library; null before JNI_OnLoad.
    static JNIEnv* mainThreadEnv();
    // The JNIEnv of the calling thread; null (one error line) when the library is not loaded into a VM
    // or the calling thread is not attached to it.
    static JNIEnv* forCurrentThread();
};

} // namespace android
