// Passes: its own folder, core and the engine.
#include "game/core/Clock.h"
#include "engine/scene/Node.h"
