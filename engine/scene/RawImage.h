#pragma once
// Pixels a platform has already decoded itself, kept as a file the texture cache reads like a PNG (the
// browser decodes the art's WebP pictures with its own decoder and writes them in this form). The file
// is a 16-byte header, the signature then width and height as 32-bit little-endian numbers, followed by
// width * height straight (not premultiplied) RGBA8 pixels, row 0 at the top. Only the art's loader
// reads it: downloads (the message picture) are decoded as PNG or JPEG alone.
#include "engine/scene/ImageDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// The first eight bytes of the form.
inline constexpr uint8_t RAW_IMAGE_SIGNATURE[8] = {'G', 'T', 'R', 'G', 'B', 'A', '8', '\n'};
inline constexpr std::size_t RAW_IMAGE_HEADER = 16;

// Whether the data starts with the form's signature.
bool isRawImage(const uint8_t* data, std::size_t size);
// The pixels of a file of this form within `limits`; the data must be exactly the header and the
// pixels its size calls for, else `error` says why and no pixels are returned.
DecodedImage readRawImage(const uint8_t* data, std::size_t size, const ImageLimits& limits = {});
// The file of this form for straight RGBA8 pixels; empty when the buffer does not fit the size.
std::vector<uint8_t> rawImageFile(int width, int height, const std::vector<uint8_t>& rgba);

} // namespace engine
