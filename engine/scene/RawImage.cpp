/*
 * Converts between RGBA8 pixels and a small file form, with readRawImage undoing what rawImageFile
 * writes. Reading goes from signature to size, limits and byte count, and copies pixels only once
 * all of these hold.
 */
#include "engine/scene/RawImage.h"

#include <cstring>
#include <string>

namespace engine {

namespace {

uint32_t readLittleEndian32(const uint8_t* p) {
    // Each byte is widened before its shift, since a plain int could overflow at 24 bits; the
    // result does not depend on the host's byte order. Bytes 44, 1, 0, 0 give 300.
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

void writeLittleEndian32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

bool isRawImage(const uint8_t* data, std::size_t size) {
    // The length is tested first so that memcmp never reads past the data.
    return data && size >= sizeof(RAW_IMAGE_SIGNATURE) &&
           std::memcmp(data, RAW_IMAGE_SIGNATURE, sizeof(RAW_IMAGE_SIGNATURE)) == 0;
}

DecodedImage readRawImage(const uint8_t* data, std::size_t size, const ImageLimits& limits) {
    DecodedImage out;
    if (!isRawImage(data, size) || size < RAW_IMAGE_HEADER) {
        out.error = "not a decoded picture";
        return out;
    }
    const uint32_t width = readLittleEndian32(data + 8), height = readLittleEndian32(data + 12);
    if (width == 0 || height == 0) {
        out.error = "decoded picture with a bad size";
        return out;
    }
    // The sides are tested before their product, so the pixel count here and the byte count below
    // come only from sides within the limit.
    if (width > static_cast<uint32_t>(limits.maxSide) || height > static_cast<uint32_t>(limits.maxSide) ||
        std::size_t{width} * height > limits.maxPixels) {
        out.error = "decoded picture of " + std::to_string(width) + "x" + std::to_string(height) +
                    " is over the limit of " + std::to_string(limits.maxSide) + "x" +
                    std::to_string(limits.maxSide) + " (" + std::to_string(limits.maxPixels) + " pixels)";
        return out;
    }
    // A 2x3 picture needs 24 bytes of pixels, so its file is 40 bytes long.
    const std::size_t bytes = std::size_t{width} * height * 4;
    // The subtraction cannot wrap, as shorter data was turned away above.
    if (size - RAW_IMAGE_HEADER != bytes) {
        out.error = "decoded picture of " + std::to_string(width) + "x" + std::to_string(height) + " holds " +
                    std::to_string(size - RAW_IMAGE_HEADER) + " bytes of pixels, not " +
                    std::to_string(bytes);
        return out;
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.rgba.assign(data + RAW_IMAGE_HEADER, data + size);
    return out;
}

std::vector<uint8_t> rawImageFile(int width, int height, const std::vector<uint8_t>& rgba) {
    // Sizes of zero or less go first, because a negative one would become huge in the casts.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return {};
    std::vector<uint8_t> file(RAW_IMAGE_HEADER);
    std::memcpy(file.data(), RAW_IMAGE_SIGNATURE, sizeof(RAW_IMAGE_SIGNATURE));
    writeLittleEndian32(file.data() + 8, static_cast<uint32_t>(width));
    writeLittleEndian32(file.data() + 12, static_cast<uint32_t>(height));
    file.insert(file.end(), rgba.begin(), rgba.end());
    return file;
}

} // namespace engine
