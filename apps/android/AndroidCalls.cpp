/*
 * Makes the game's calls into one Java helper class and turns missing methods and Java exceptions
 * into plain C++ results. StaticMethod does the lookup and owns the class reference, so it must
 * outlive the call made with its id. callVoid() serves the void methods: lookup, argument
 * conversion, call, then threw() to clear what Java left pending. The two getters follow the same
 * order themselves because they also read a return value. Nothing is cached, so each call repeats
 * the lookup on its own thread.
 */
#include "apps/android/AndroidCalls.h"

#include "apps/android/JavaText.h"
#include "apps/android/JniEnvironment.h"
#include "apps/android/LocalRef.h"
#include "engine/base/Log.h"

#include <jni.h>

#include <array>

namespace android {

namespace {

constexpr const char* LOG_TAG = "JNI";
constexpr const char* STRING_STRING_TO_VOID = "(Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* STRING_TO_VOID = "(Ljava/lang/String;)V";
constexpr const char* INT_TO_VOID = "(I)V";
constexpr const char* NO_ARGS_TO_VOID = "()V";

// A static method of JNIHelper, looked up on the calling thread. The class reference is released with
// the object.
class StaticMethod {
public:
    // Any failure leaves id_ null, so found() is the one check a caller needs before it uses
    // env(), javaClass() or id(). With no JNIEnv for the thread the body stops at once and env_
    // stays null too.
    StaticMethod(const char* name, const char* signature) : name_(name) {
        env_ = JniEnvironment::forCurrentThread();
        if (!env_) return;
        class_ = LocalRef<jclass>(env_, env_->FindClass(JNI_HELPER_CLASS));
        if (!class_) {
            // NoClassDefFoundError is pending; the PC layer reports the skipped call.
            env_->ExceptionClear();
            return;
        }
        id_ = env_->GetStaticMethodID(class_.get(), name, signature);
        if (!id_) env_->ExceptionClear(); // NoSuchMethodError
    }

    bool found() const { return id_ != nullptr; }
    JNIEnv* env() const { return env_; }
    jclass javaClass() const { return class_.get(); }
    jmethodID id() const { return id_; }

    // After the call: logs and clears an exception the method threw. True when it threw.
    bool threw() const {
        if (!env_->ExceptionCheck()) return false;
        LocalRef<jthrowable> thrown(env_, env_->ExceptionOccurred());
        // Cleared before describe() runs, since most JNI calls may not be made with an exception
        // pending. The local reference taken above keeps the throwable usable afterwards.
        env_->ExceptionClear();
        GT_LOGE(LOG_TAG, "%s.%s threw %s; the exception was cleared", JNI_HELPER_CLASS, name_,
                describe(thrown.get()).c_str());
        return true;
    }

private:
    // The exception's toString(), or its absence.
    std::string describe(jthrowable thrown) const {
        if (!thrown) return "an exception";
        LocalRef<jclass> throwableClass(env_, env_->GetObjectClass(thrown));
        jmethodID toString = throwableClass
                                 ? env_->GetMethodID(throwableClass.get(), "toString", "()Ljava/lang/String;")
                                 : nullptr;
        if (!toString) {
            env_->ExceptionClear();
            return "an exception";
        }
        LocalRef<jstring> text(env_, static_cast<jstring>(env_->CallObjectMethod(thrown, toString)));
        // toString() is Java code and may throw in its turn; that second exception must be cleared
        // as well, or it would still be pending when control returns to Java.
        if (env_->ExceptionCheck()) {
            env_->ExceptionClear();
            return "an exception";
        }
        return utf8FromJava(env_, text.get());
    }

    // Not copied: the pointer must stay valid as long as the object, which holds for the string
    // literals passed here.
    const char* name_;
    JNIEnv* env_ = nullptr;
    LocalRef<jclass> class_;
    jmethodID id_ = nullptr;
};

// One argument as Java sees it: a string becomes a local Java string, an int passes as jint.
class JavaArgument {
public:
    JavaArgument(JNIEnv* env, const std::string& text) : string_(newJavaString(env, text)), isString_(true) {}
    JavaArgument(JNIEnv*, int number) : number_(number) {}

    // False just for a string whose Java copy could not be made; an int is ready at once.
    bool ready() const { return !isString_ || static_cast<bool>(string_); }
    jvalue value() const {
        jvalue v{};
        if (isString_)
            v.l = string_.get();
        else
            v.i = number_;
        return v;
    }

private:
    LocalRef<jstring> string_;
    jint number_ = 0;
    bool isString_ = false;
};

// Calls a void method with the arguments. False when the method is missing.
template <class... Args> bool callVoid(const char* name, const char* signature, const Args&... args) {
    StaticMethod method(name, signature);
    if (!method.found()) return false;
    JNIEnv* env = method.env();
    // The Java strings live until the call has returned.
    const std::array<JavaArgument, sizeof...(Args)> converted{JavaArgument(env, args)...};
    std::array<jvalue, sizeof...(Args)> values{};
    for (std::size_t i = 0; i < converted.size(); ++i) {
        if (!converted[i].ready()) {
            GT_LOGE(LOG_TAG, "%s.%s skipped: an argument could not be made", JNI_HELPER_CLASS, name);
            // True because the method exists: false is kept for a failed lookup, and this failure
            // has its own log line.
            return true;
        }
        values[i] = converted[i].value();
    }
    env->CallStaticVoidMethodA(method.javaClass(), method.id(), values.data());
    method.threw();
    return true;
}

} // namespace

bool androidGetOS(int& platformCode) {
    // Set first, so the default stands on every path where Java gives no usable number.
    platformCode = DEFAULT_PLATFORM_CODE;
    StaticMethod method("getOS", "()I");
    if (!method.found()) return false;
    const jint result = method.env()->CallStaticIntMethod(method.javaClass(), method.id());
    // The value returned by a call that threw means nothing, so it is dropped.
    if (!method.threw()) platformCode = static_cast<int>(result);
    return true;
}

bool androidGetCountryCode(std::string& countryCode) {
    countryCode.clear();
    StaticMethod method("getCountryCode", "()Ljava/lang/String;");
    if (!method.found()) return false;
    JNIEnv* env = method.env();
    LocalRef<jstring> result(
        env, static_cast<jstring>(env->CallStaticObjectMethod(method.javaClass(), method.id())));
    // A null from Java is not an error here: it becomes an empty string and the function still
    // returns true.
    if (!method.threw()) countryCode = utf8FromJava(env, result.get());
    return true;
}

bool androidTrackEvent(const std::string& name, const std::string& params) {
    return callVoid("trackEvent", STRING_STRING_TO_VOID, name, params);
}

bool androidTrackEventDDNA(const std::string& name, const std::string& params) {
    return callVoid("trackEventDDNA", STRING_STRING_TO_VOID, name, params);
}

bool androidEngagementWithDecisionPoint(const std::string& decisionPoint, const std::string& params) {
    return callVoid("engagementWithDecisionPoint", STRING_STRING_TO_VOID, decisionPoint, params);
}

bool androidTrackCMShown() {
    return callVoid("trackCMShown", NO_ARGS_TO_VOID);
}

bool androidTrackCMButtonClick(const std::string& link) {
    return callVoid("trackCMButtonClick", STRING_TO_VOID, link);
}

bool androidWatchRewardVideo(const std::string& placement) {
    return callVoid("watchRewardVideo", STRING_TO_VOID, placement);
}

bool androidConnectFB() {
    return callVoid("connectFB", NO_ARGS_TO_VOID);
}

bool androidInviteFBFriends() {
    return callVoid("inviteFBFriends", NO_ARGS_TO_VOID);
}

bool androidFBShare() {
    return callVoid("shareFB", NO_ARGS_TO_VOID);
}

bool androidShare() {
    return callVoid("shareEmail", NO_ARGS_TO_VOID);
}

bool androidMoreApps() {
    return callVoid("moreApps", NO_ARGS_TO_VOID);
}

bool androidRateApp() {
    return callVoid("onRateApp", NO_ARGS_TO_VOID);
}

bool androidShowAchievements() {
    return callVoid("showAchievements", NO_ARGS_TO_VOID);
}

bool androidCompleteAchievement(int achievementId) {
    return callVoid("completeAchievement", INT_TO_VOID, achievementId);
}

bool androidNotifyConsent(int value) {
    return callVoid("notifyConsent", INT_TO_VOID, value);
}

bool androidRequestUserData() {
    return callVoid("requestUserData", NO_ARGS_TO_VOID);
}

} // namespace android
