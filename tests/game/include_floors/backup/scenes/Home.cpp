// A scene including its own header and a lower floor (allowed) and another scene's header (refused).
#include "game/scenes/Home.h"
#include "game/scenes/Stats.h"
#include "game/ui/Panel.h"
