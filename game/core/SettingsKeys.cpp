#include "game/core/SettingsKeys.h"

namespace game::keys {

std::string positionKey(std::string_view categoryNamespace) {
    // The "%s_pos" format, built without printf so a '%' in a namespace stays text.
    std::string key(categoryNamespace);
    key += "_pos";
    return key;
}

} // namespace game::keys
