// Refused: a header in a subfolder of ui/ is a file of ui/, and ui/ includes nothing of the runtime.
#pragma once
#include "engine/runtime/Engine.h"
