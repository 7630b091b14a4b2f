#pragma once
// Web addresses: what the game and the front ends hand to the system's open-link service (or the
// browser: new tabs, downloads) and what the browser's downloader fetches. Never javascript:, data:,
// file:, intent: or relative links from remote content, and nothing with control characters.
#include <string_view>

namespace engine {

// True for an "http://" or "https://" address (scheme in any case) with a host after the scheme and no
// control character (below 0x20, or DEL).
bool isWebLink(std::string_view url);

} // namespace engine
