#pragma once
// PNG and JPEG decoding to straight RGBA8, compiled into the project's own build (so the sanitizers and
// fuzzers cover it; no other format is read). Plain C++ with no SDL or libpng dependency: the browser
// build uses the same file. Every chunk checksum of a PNG is checked before it is decoded, and the
// dimensions are read from the header and held against the caller's cap before any pixel memory is
// given out, so a small file cannot ask for gigabytes. Thread-safe: worker threads may decode.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// The defaults fit the game's art (its largest sheet is 2048x1336) with room to spare: at most 16384 on
// a side and 16 megapixels (64 MiB decoded).
struct ImageLimits {
    // Largest width and height accepted, and the largest width * height.
    int maxSide = 16384;
    std::size_t maxPixels = std::size_t{4096} * 4096;
};

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes, row 0 at the top
    std::string error;         // empty on success
};

enum class ImageFormat { None, Png, Jpeg };

// The format by signature; None for anything else.
ImageFormat imageFormatOf(const uint8_t* data, std::size_t size);
// The dimensions from the header of a PNG (with every chunk checksum checked) or JPEG, without decoding;
// false with `error` set when the data is not one or is damaged.
bool readImageSize(const uint8_t* data, std::size_t size, int& width, int& height, std::string& error);
// Decodes a PNG or JPEG within `limits`; on failure `error` says why and no pixels are returned.
DecodedImage decodeImage(const uint8_t* data, std::size_t size, const ImageLimits& limits = {});

} // namespace engine
