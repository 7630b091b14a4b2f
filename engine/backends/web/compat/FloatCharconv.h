#pragma once
// Included first in every source of the browser build: emscripten 3.1.6's C++ library has integer
// std::from_chars only, and the sprite-sheet reader parses floats with it. This overload reads the
// same subject sequence (no leading '+' or spaces, no hex prefix) through strtof in the "C" locale,
// which is the only locale the browser build runs in.
#ifdef __cplusplus
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

namespace std {
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
    std::string text(first, last);
    const char* begin = text.c_str();
    const bool startsRight =
        !text.empty() && (text[0] == '-' || text[0] == '.' || (text[0] >= '0' && text[0] <= '9'));
    const bool hex =
        text.size() > 1 && (text[1] == 'x' || text[1] == 'X' ||
                            (text.size() > 2 && text[0] == '-' && (text[2] == 'x' || text[2] == 'X')));
    if (!startsRight || hex) return {first, errc::invalid_argument};
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(begin, &end);
    if (end == begin) return {first, errc::invalid_argument};
    const char* stop = first + (end - begin);
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = parsed;
    return {stop, errc{}};
}
} // namespace std
#endif
