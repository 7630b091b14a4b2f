// Refused twice: the game includes nothing of apps/ and no emscripten header.
#include "game/core/Clock.h"
#include "apps/host/Host.h"
#include <emscripten/html5.h>
