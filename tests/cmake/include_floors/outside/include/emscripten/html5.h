// emscripten/html5.h: a stand-in for one of emscripten's headers in its own folder.
#pragma once
