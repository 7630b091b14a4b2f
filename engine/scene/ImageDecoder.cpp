#include "engine/scene/ImageDecoder.h"

#include <array>
#include <climits>
#include <cstring>

// The one definition of stb_image's implementation in the project: PNG and JPEG only, from memory only.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
// A second guard inside the decoder itself; callers' caps are smaller.
#define STBI_MAX_DIMENSIONS 16384
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#pragma clang diagnostic ignored "-Wsign-compare"
#pragma clang diagnostic ignored "-Wunused-parameter"
#pragma clang diagnostic ignored "-Wimplicit-fallthrough"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <stb/stb_image.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

namespace {

constexpr uint8_t PNG_SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t readBigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// The CRC-32 of PNG chunks (ISO 3309), over the chunk type and data.
uint32_t crc32(const uint8_t* data, std::size_t size) {
    const auto& table = crcTable();
    uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Walks every chunk up to IEND: each must fit the data and carry its right checksum; IHDR comes first.
bool checkPngChunks(const uint8_t* data, std::size_t size, int& width, int& height, std::string& error) {
    std::size_t pos = sizeof(PNG_SIGNATURE);
    bool first = true;
    while (true) {
        if (size - pos < 12) {
            error = "truncated PNG (no IEND chunk)";
            return false;
        }
        const uint32_t length = readBigEndian32(data + pos);
        if (length > 0x7FFFFFFFu || length > size - pos - 12) {
            error = "truncated PNG chunk";
            return false;
        }
        const uint8_t* type = data + pos + 4;
        const uint32_t stored = readBigEndian32(type + 4 + length);
        if (crc32(type, 4 + std::size_t{length}) != stored) {
            error = "PNG chunk checksum mismatch";
            return false;
        }
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) {
                error = "PNG does not start with a header chunk";
                return false;
            }
            const uint32_t w = readBigEndian32(type + 4), h = readBigEndian32(type + 8);
            if (w == 0 || h == 0 || w > INT_MAX || h > INT_MAX) {
                error = "PNG with a bad size";
                return false;
            }
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            first = false;
        }
        pos += 12 + std::size_t{length};
        if (std::memcmp(type, "IEND", 4) == 0) return true;
    }
}

} // namespace

ImageFormat imageFormatOf(const uint8_t* data, std::size_t size) {
    if (size >= sizeof(PNG_SIGNATURE) && std::memcmp(data, PNG_SIGNATURE, sizeof(PNG_SIGNATURE)) == 0)
        return ImageFormat::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFormat::Jpeg;
    return ImageFormat::None;
}

bool readImageSize(const uint8_t* data, std::size_t size, int& width, int& height, std::string& error) {
    width = height = 0;
    if (!data || size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        error = "no image data";
        return false;
    }
    switch (imageFormatOf(data, size)) {
    case ImageFormat::Png:
        return checkPngChunks(data, size, width, height, error);
    case ImageFormat::Jpeg: {
        int channels = 0;
        if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels) || width <= 0 ||
            height <= 0) {
            width = height = 0;
            error = "damaged JPEG header";
            return false;
        }
        return true;
    }
    case ImageFormat::None:
        break;
    }
    error = "not a PNG or JPEG image";
    return false;
}

DecodedImage decodeImage(const uint8_t* data, std::size_t size, const ImageLimits& limits) {
    DecodedImage out;
    int width = 0, height = 0;
    if (!readImageSize(data, size, width, height, out.error)) return out;
    if (width > limits.maxSide || height > limits.maxSide ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > limits.maxPixels) {
        out.error = "image of " + std::to_string(width) + "x" + std::to_string(height) +
                    " is over the limit of " + std::to_string(limits.maxSide) + "x" +
                    std::to_string(limits.maxSide) + " (" + std::to_string(limits.maxPixels) + " pixels)";
        return out;
    }
    int decodedWidth = 0, decodedHeight = 0, channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(data, static_cast<int>(size), &decodedWidth, &decodedHeight, &channels, 4);
    if (!pixels) {
        out.error = std::string("cannot decode: ") + stbi_failure_reason();
        return out;
    }
    if (decodedWidth != width || decodedHeight != height) {
        stbi_image_free(pixels);
        out.error = "decoded size differs from the header";
        return out;
    }
    out.width = width;
    out.height = height;
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    return out;
}

} // namespace engine
