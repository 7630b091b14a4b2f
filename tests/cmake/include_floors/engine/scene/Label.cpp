// Refused: the scene includes nothing of the runtime, however the path is written; the scene's own
// floors below it pass.
#include "engine/events/EventTarget.h"
#include "engine/scene/../runtime/Engine.h"
#include "engine/scene/Node.h"
