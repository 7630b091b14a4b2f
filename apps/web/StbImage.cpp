// stb_image's implementation for the browser build (PNG and JPEG only), until the engine compiles
// one for every build; CMake leaves this file out once an engine source defines it.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
