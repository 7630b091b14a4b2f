#include "game/core/SettingsKeys.h"

namespace game::keys {

std::string positionKey(std::string_view categoryNamespace) {
    // The "%s_pos" format, built without printf so a '%' in a namespace stays text.
    std::string key(categoryNamespace);
    key += "_pos";
    return key;
}

bool isPositionKey(std::string_view key) {
    constexpr std::string_view suffix = "_pos";
    return key.size() > suffix.size() && key.substr(key.size() - suffix.size()) == suffix;
}

} // namespace game::keys
