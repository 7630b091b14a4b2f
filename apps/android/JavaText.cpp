/*
 * Converts text between the game's strings and Java strings by way of a UTF-16 buffer, with JNI
 * calls for the copy. Malformed text is replaced and logged; a JNI failure is logged, its
 * exception cleared and an empty result returned.
 */
#include "apps/android/JavaText.h"

#include "apps/android/Utf16.h"
#include "engine/base/Log.h"

#include <limits>

namespace android {

namespace {
constexpr const char* LOG_TAG = "JNI";
}

LocalRef<jstring> newJavaString(JNIEnv* env, std::string_view utf8) {
    const Utf16Result converted = utf16FromUtf8(utf8);
    if (converted.replaced > 0)
        GT_LOGW(LOG_TAG, "text for Java was not UTF-8: %d sequence(s) replaced", converted.replaced);
    // jsize is a signed 32-bit count, so a larger size would not survive the cast below.
    if (converted.text.size() > static_cast<std::size_t>(std::numeric_limits<jsize>::max())) {
        GT_LOGE(LOG_TAG, "text of %zu characters is too long for a Java string", converted.text.size());
        return {};
    }
    static_assert(sizeof(jchar) == sizeof(char16_t));
    jstring made = env->NewString(reinterpret_cast<const jchar*>(converted.text.data()),
                                  static_cast<jsize>(converted.text.size()));
    if (!made || env->ExceptionCheck()) {
        env->ExceptionClear();
        GT_LOGE(LOG_TAG, "the Java VM could not make a string of %zu characters", converted.text.size());
        return {};
    }
    return LocalRef<jstring>(env, made);
}

std::string utf8FromJava(JNIEnv* env, jstring text) {
    if (!text) return {};
    const jsize length = env->GetStringLength(text);
    if (length <= 0) return {};
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    // Copies into a buffer owned here, so there is no Java memory to release afterwards.
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        GT_LOGE(LOG_TAG, "a Java string could not be read");
        return {};
    }
    Utf8Result converted = utf8FromUtf16(units);
    if (converted.replaced > 0)
        GT_LOGW(LOG_TAG, "Java text held %d lone surrogate(s); replaced", converted.replaced);
    // The move is needed: a member of a local object is not moved implicitly on return.
    return std::move(converted.text);
}

} // namespace android
