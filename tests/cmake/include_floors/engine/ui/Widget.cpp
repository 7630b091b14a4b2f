// Passes itself (the ui includes the scene); the header in its subfolder is refused for what it includes.
#include "engine/scene/Node.h"
#include "engine/ui/detail/Frame.h"
