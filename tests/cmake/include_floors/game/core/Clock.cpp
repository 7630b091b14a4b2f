// Refused: the game includes nothing of apps/.
#include "game/core/Clock.h"
#include "apps/host/Host.h"
