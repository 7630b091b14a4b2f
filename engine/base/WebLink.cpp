#include "engine/base/WebLink.h"

#include <cctype>

namespace engine {

namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

} // namespace

bool isWebLink(std::string_view url) {
    std::size_t schemeLength = 0;
    if (startsWithIgnoringCase(url, "https://"))
        schemeLength = 8;
    else if (startsWithIgnoringCase(url, "http://"))
        schemeLength = 7;
    // Something after the scheme, and a host first: "https:///path" names none.
    if (schemeLength == 0 || url.size() == schemeLength || url[schemeLength] == '/') return false;
    // Control characters have no place in an address handed to the system.
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

} // namespace engine
