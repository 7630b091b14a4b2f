// Refused twice: outside the backends the engine includes no emscripten header and no backend header;
// a backend's stand-in for an outside library, found by that library's name, passes.
#include "engine/backends/web/Audio.h"
#include "engine/scene/Node.h"
#include <emscripten.h>
#include <ministandin.h>
