// emscripten.h: a stand-in for emscripten's own header, outside the checked folders.
#pragma once
