#include "engine/base/Utf8.h"

#include <cstddef>

namespace engine {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD"; // U+FFFD

// The length of the well-formed character at `i`, or 0 when none starts there; `consumed` is then the
// number of bytes of the maximal ill-formed part (at least 1).
std::size_t characterAt(const unsigned char* bytes, std::size_t size, std::size_t i, std::size_t& consumed) {
    const unsigned char lead = bytes[i];
    consumed = 1;
    if (lead < 0x80) return 1;
    std::size_t tail = 0;
    unsigned char low = 0x80, high = 0xBF; // the allowed range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        tail = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        tail = 2;
        if (lead == 0xE0) low = 0xA0;  // overlong
        if (lead == 0xED) high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        tail = 3;
        if (lead == 0xF0) low = 0x90;  // overlong
        if (lead == 0xF4) high = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    for (std::size_t k = 1; k <= tail; ++k) {
        if (i + k >= size) return 0;
        const unsigned char byte = bytes[i + k];
        const bool fits = k == 1 ? (byte >= low && byte <= high) : (byte & 0xC0) == 0x80;
        if (!fits) return 0;
        consumed = k + 1;
    }
    return tail + 1;
}

// A surrogate (U+D800..U+DFFF) in the three-byte form UTF-8 forbids.
bool isEncodedSurrogate(const unsigned char* bytes, std::size_t size, std::size_t i) {
    return i + 2 < size && bytes[i] == 0xED && bytes[i + 1] >= 0xA0 && bytes[i + 1] <= 0xBF &&
           (bytes[i + 2] & 0xC0) == 0x80;
}

} // namespace

bool isValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t consumed = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = characterAt(bytes, text.size(), i, consumed);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string toValidUtf8(std::string_view text) {
    if (isValidUtf8(text)) return std::string(text);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t consumed = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = characterAt(bytes, text.size(), i, consumed);
        if (length > 0) {
            out.append(text.substr(i, length));
            i += length;
        } else if (isEncodedSurrogate(bytes, text.size(), i)) {
            out.append(REPLACEMENT);
            i += 3;
        } else {
            out.append(REPLACEMENT);
            i += consumed;
        }
    }
    return out;
}

} // namespace engine
