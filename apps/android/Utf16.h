#pragma once
// UTF-8 <-> UTF-16 conversion for text that crosses into Java. Java strings are UTF-16; the JNI's own
// "UTF" calls use Java's modified UTF-8, which spells characters beyond U+FFFF (emoji) as two
// three-byte surrogates and so is not UTF-8. Both directions are total: a malformed sequence becomes
// one U+FFFD per maximal invalid subpart (UTF-8) or per lone surrogate (UTF-16).
#include <string>
#include <string_view>

namespace android {

struct Utf16Result {
    std::u16string text;
    int replaced = 0; // malformed sequences replaced by U+FFFD
};

struct Utf8Result {
    std::string text;
    int replaced = 0; // lone surrogates replaced by U+FFFD
};

Utf16Result utf16FromUtf8(std::string_view utf8);
Utf8Result utf8FromUtf16(std::u16string_view utf16);

} // namespace android
