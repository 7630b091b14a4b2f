// Refused twice: the engine includes nothing of tests/ and nothing of game/.
#include "engine/scene/Node.h"
#include "tests/support/Fixture.h"
#include "game/core/Clock.h"
