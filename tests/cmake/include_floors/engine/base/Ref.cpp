// Refused: the lowest floor of the engine includes nothing above it.
#include "engine/scene/Node.h"
