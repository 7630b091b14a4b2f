/*
 * Holds the one shared set of scene slots, built on first use.
 */
#include "game/core/SceneFactory.h"

namespace game {

SceneFactory& SceneFactory::instance() {
    static SceneFactory factory;
    return factory;
}

} // namespace game
