// Passes: the runtime includes every floor below it.
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/ui/detail/Frame.h"
