// The library's entry points for Java: JNI_OnLoad / JNI_OnUnload, and the native methods of JNIHelper
// through which the platform layer calls the game back. Each callback converts its Java strings to
// NUL-terminated UTF-8 (a null string reads as "") that live until the handler returns. The platform
// layer makes every callback on the engine's main thread.
#include "apps/android/JavaText.h"
#include "apps/android/JniEnvironment.h"
#include "engine/base/Log.h"
#include "game/platform/DeepLinks.h"
#include "game/platform/Handlers.h"
#include "game/platform/RemoteParameters.h"

#include <jni.h>

#include <string>

namespace {

constexpr const char* LOG_TAG = "JNI";

} // namespace

extern "C" {

// The VM calls this when the library is loaded. JNI_ERR refuses the load, so Java gets an
// UnsatisfiedLinkError instead of a library without a usable JNIEnv.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    void* env = nullptr;
    if (vm->GetEnv(&env, android::JniEnvironment::VERSION) != JNI_OK || !env) {
        GT_LOGE(LOG_TAG, "JNI_OnLoad: the Java VM does not offer JNI 1.6");
        return JNI_ERR;
    }
    android::JniEnvironment::attach(vm, static_cast<JNIEnv*>(env));
    // Tells the VM which JNI version the library needs; it is the one GetEnv has just accepted.
    return android::JniEnvironment::VERSION;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* /*vm*/, void* /*reserved*/) {
    // Clears the stored pointers, so a later forCurrentThread() logs and returns null instead of
    // using the old VM.
    android::JniEnvironment::detach();
}

// The VM finds native methods by these exported names, built from package, class and method, so a
// rename on the Java side must be repeated here. The C linkage keeps C++ from altering the name.
JNIEXPORT void JNICALL Java_com_brisklarkgames_glyphhunt_JNIHelper_handleRewardVideoSuccess(JNIEnv*, jclass) {
    game::handleRewardVideoSucces();
}

JNIEXPORT void JNICALL Java_com_brisklarkgames_glyphhunt_JNIHelper_handleFBConnectSuccess(JNIEnv*, jclass) {
    game::handleFBConnectSuccess();
}

JNIEXPORT void JNICALL Java_com_brisklarkgames_glyphhunt_JNIHelper_handleInviteFriendsSuccess(JNIEnv*,
                                                                                              jclass) {
    game::handleInviteFriendsSuccess();
}

JNIEXPORT void JNICALL Java_com_brisklarkgames_glyphhunt_JNIHelper_handlePromptConsent(JNIEnv*, jclass) {
    game::handlePromptConsent();
}

JNIEXPORT void JNICALL Java_com_brisklarkgames_glyphhunt_JNIHelper_handleDDNATextMessage(JNIEnv* env, jclass,
                                                                                         jstring title,
                                                                                         jstring message) {
    // The local strings own the bytes and the handler gets bare pointers into them, so it must
    // copy whatever it wants to keep.
    const std::string titleText = android::utf8FromJava(env, title);
    const std::string messageText = android::utf8FromJava(env, message);
    game::handleDDNATextMessage(titleText.c_str(), messageText.c_str());
}

JNIEXPORT void JNICALL Java_com_brisklarkgames_glyphhunt_JNIHelper_handleDDNAImageMessageAction(
    JNIEnv* env, jclass, jstring action) {
    // An exception raised while the string is read is cleared inside utf8FromJava(), so the
    // handler still runs, with an empty string.
    const std::string actionText = android::utf8FromJava(env, action);
    game::handleDDNAImageMessageAction(actionText.c_str());
}

JNIEXPORT void JNICALL Java_com_brisklarkgames_glyphhunt_JNIHelper_handleDDNADeepLink(JNIEnv* env, jclass,
                                                                                      jstring link) {
    const std::string linkText = android::utf8FromJava(env, link);
    // c_str() carries no length, so the handler sees the text up to its first NUL character.
    game::handleDDNADeepLink(linkText.c_str());
}

JNIEXPORT void JNICALL Java_com_brisklarkgames_glyphhunt_JNIHelper_handleGameParameterChanged(
    JNIEnv* env, jclass, jstring name, jstring params) {
    const std::string nameText = android::utf8FromJava(env, name);
    const std::string paramsText = android::utf8FromJava(env, params);
    // A null name or params arrives as an empty string, so the handler cannot tell the two cases
    // apart.
    game::handleGameParameterChanged(nameText.c_str(), paramsText.c_str());
}

} // extern "C"
