/*
 * Converts whole strings between UTF-8 and UTF-16, one code point at a time, replacing malformed
 * input instead of failing. For UTF-8 input decodeLead() gives the length of a sequence and the
 * range of its second byte, the loop collects the payload bits, and appendUtf16() writes one or
 * two units. The other direction joins surrogate pairs and writes bytes with appendUtf8().
 * Replacements are counted so the caller can report them.
 */
#include "apps/android/Utf16.h"

namespace android {

namespace {

constexpr char16_t REPLACEMENT = 0xFFFD;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The valid range of the second byte of a sequence, which rules out overlong forms, surrogates and
// code points above U+10FFFF (Unicode table 3-7).
struct Lead {
    int length;              // 0: not a lead byte
    unsigned char low, high; // range of the second byte
    char32_t bits;           // payload of the lead byte
};

Lead decodeLead(unsigned char byte) {
    if (byte < 0x80) return {1, 0, 0, byte};
    // 0xC0 and 0xC1 are left out: they could only start overlong forms of ASCII.
    if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF, char32_t(byte & 0x1F)};
    // After 0xE0 a second byte below 0xA0 would spell a value under 0x800, which has a shorter
    // form.
    if (byte == 0xE0) return {3, 0xA0, 0xBF, char32_t(byte & 0x0F)};
    // 0xED 0xA0 would begin U+D800, so the second byte stops at 0x9F. This test must precede the
    // general range below, which also contains 0xED.
    if (byte == 0xED) return {3, 0x80, 0x9F, char32_t(byte & 0x0F)};
    if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF, char32_t(byte & 0x0F)};
    if (byte == 0xF0) return {4, 0x90, 0xBF, char32_t(byte & 0x07)};
    if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF, char32_t(byte & 0x07)};
    // 0xF4 0x8F is the last start that stays within U+10FFFF.
    if (byte == 0xF4) return {4, 0x80, 0x8F, char32_t(byte & 0x07)};
    return {0, 0, 0, 0};
}

// U+1F600 minus 0x10000 is 0xF600; the bits above the low ten, 0x3D, give 0xD83D and the low ten,
// 0x200, give 0xDE00.
void appendUtf16(std::u16string& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    codePoint -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
}

// U+20AC takes three bytes: 0xE0 | 0x02, 0x80 | 0x02 and 0x80 | 0x2C, that is E2 82 AC.
void appendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

} // namespace

Utf16Result utf16FromUtf8(std::string_view utf8) {
    Utf16Result result;
    // Enough for any input: no sequence yields more units than it has bytes.
    result.text.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const Lead lead = decodeLead(byte);
        if (lead.length == 0) {
            result.text.push_back(REPLACEMENT);
            ++result.replaced;
            ++i;
            continue;
        }
        char32_t codePoint = lead.bits;
        int taken = 1;
        bool valid = true;
        for (; taken < lead.length; ++taken) {
            if (i + taken >= utf8.size()) {
                valid = false;
                break;
            }
            const auto next = static_cast<unsigned char>(utf8[i + taken]);
            const bool inRange = taken == 1 ? next >= lead.low && next <= lead.high : isContinuation(next);
            if (!inRange) {
                valid = false;
                break;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (!valid) {
            // The bytes read so far are one maximal invalid subpart; the byte that broke it starts anew.
            result.text.push_back(REPLACEMENT);
            ++result.replaced;
            // taken is at least 1, so the loop moves on. For E2 82 41 it is 2: one U+FFFD, then 41
            // is read as the letter A.
            i += static_cast<std::size_t>(taken);
            continue;
        }
        appendUtf16(result.text, codePoint);
        i += static_cast<std::size_t>(lead.length);
    }
    return result;
}

Utf8Result utf8FromUtf16(std::u16string_view utf16) {
    Utf8Result result;
    result.text.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        // The length test comes before the next unit is read, so a high surrogate at the very end
        // falls to the next branch as a lone one.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            const char32_t high = unit - 0xD800u;
            const char32_t low = utf16[i + 1] - 0xDC00u;
            // D83D DE00 gives high 0x3D and low 0x200, so 0x10000 + 0xF600 = U+1F600.
            appendUtf8(result.text, 0x10000 + ((high << 10) | low));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(result.text, REPLACEMENT);
            ++result.replaced;
        } else {
            appendUtf8(result.text, unit);
        }
    }
    return result;
}

} // namespace android
