#pragma once
// Which links the browser build hands to the browser (new tabs, downloads): absolute http and https
// addresses only, never javascript:, data:, file: or relative links from remote content, and nothing
// with control characters.
#include <algorithm>
#include <cctype>
#include <string>

namespace web {

inline bool isWebLink(const std::string& url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon > 5) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme != "http" && scheme != "https") return false;
    return url.size() > colon + 3 && url.compare(colon + 1, 2, "//") == 0 && url[colon + 3] != '/' &&
           std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

} // namespace web
