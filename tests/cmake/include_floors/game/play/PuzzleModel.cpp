// Refused: a ".." inside a path that starts in its own folder; and a header of a subfolder, whose own
// include is refused in its name.
#include "game/play/../scenes/StatsScene.h"
#include "game/play/detail/Helper.h"
#include "game/core/Clock.h"
