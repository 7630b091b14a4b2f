// stb_image_write for the tests' PNG fixtures, compiled here (the engine reads images with its own
// decoder and links no prebuilt stb library).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image_write.h>
