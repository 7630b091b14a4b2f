#pragma once
// UTF-8 as the game stores and shows it: strict (RFC 3629: no overlong forms, no surrogates, nothing
// above U+10FFFF, no cut-off sequence). Text from outside (remote parameters, platform messages) is
// checked where it enters, and the settings writer puts nothing else into its file.
#include <string>
#include <string_view>

namespace engine {

// True when `text` is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// `text` with what is not well-formed replaced by U+FFFD: a surrogate written as three bytes (what a
// JSON reader makes of an escaped lone surrogate such as "\udc00") becomes one U+FFFD, as a lone
// surrogate is one character; any other ill-formed sequence becomes one U+FFFD for each maximal part of
// it that could have begun a character. Well-formed text comes back unchanged.
std::string toValidUtf8(std::string_view text);

} // namespace engine
