// Passes: a backend includes emscripten's headers, its own and a stand-in for an outside library.
#include "engine/backends/web/Audio.h"
#include <emscripten.h>
#include <emscripten/html5.h>
#include <ministandin.h>
