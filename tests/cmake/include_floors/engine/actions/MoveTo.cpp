// Refused twice: actions include neither the scene (through a macro) nor their sibling events.
#define GT_TARGET_HEADER "engine/scene/Node.h"
#include GT_TARGET_HEADER
#include "engine/events/EventTarget.h"
