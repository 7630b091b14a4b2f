#pragma once
// Strings across the JNI boundary. The game's text is UTF-8; Java strings are UTF-16. The conversion
// goes through UTF-16 (NewString / GetStringRegion) rather than the JNI's modified-UTF-8 calls, so
// characters beyond U+FFFF (emoji) cross intact in both directions.
#include "apps/android/LocalRef.h"

#include <jni.h>

#include <string>
#include <string_view>

namespace android {

// A new local Java string with the text; empty (with no exception left pending, one error line) when the
// VM cannot allocate it.
LocalRef<jstring> newJavaString(JNIEnv* env, std::string_view utf8);

// The text of a Java string as UTF-8; a null string reads as "". A lone surrogate becomes U+FFFD (one
// warning line).
std::string utf8FromJava(JNIEnv* env, jstring text);

} // namespace android
