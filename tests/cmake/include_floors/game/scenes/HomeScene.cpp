// Refused: a scene includes no other scene's header (its own and core's are fine).
#include "game/scenes/HomeScene.h"
#include "game/core/Clock.h"
#include "game/scenes/StatsScene.h"
