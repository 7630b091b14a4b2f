#pragma once
// Links the game hands to the system's open-link service must be web addresses.
#include <string_view>

namespace game {

// True for an "http://" or "https://" address (scheme in any case) with something after the scheme.
bool isWebLink(std::string_view url);

} // namespace game
