// The image decoder (PNG and JPEG, chunk checksums, size caps) on arbitrary bytes.
#include "engine/scene/ImageDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A small cap keeps each run fast and within the fuzzer's memory limit.
    const engine::ImageLimits limits{2048, 1024 * 1024};
    const engine::DecodedImage image = engine::decodeImage(data, size, limits);
    if (image.error.empty()) {
        if (image.width <= 0 || image.height <= 0 || image.width > limits.maxSide ||
            image.height > limits.maxSide ||
            image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
            __builtin_trap();
    } else if (!image.rgba.empty()) {
        __builtin_trap();
    }
    return 0;
}
