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

uint16_t readBigEndian16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// The Huffman tables of a DHT segment: each is a class/id byte, 16 code counts and as many symbols as
// the counts add up to, at most 256 (stb_image 2.27 writes past its table on more).
bool checkHuffmanTables(const uint8_t* data, std::size_t length, bool (&defined)[2][4]) {
    std::size_t pos = 0;
    while (pos < length) {
        if (length - pos < 17) return false;
        const int tableClass = data[pos] >> 4, id = data[pos] & 0x0F;
        if (tableClass > 1 || id > 3) return false;
        defined[tableClass][id] = true;
        std::size_t symbols = 0;
        for (int i = 1; i <= 16; ++i)
            symbols += data[pos + i];
        if (symbols > 256 || length - pos - 17 < symbols) return false;
        pos += 17 + symbols;
    }
    return true;
}

// A scan header names a DC and an AC table per component; stb_image 2.27 decodes with a table that was
// never defined (uninitialised memory). A scan of the DC coefficient (spectral start 0) needs the DC
// tables, one of AC coefficients (spectral end above 0) the AC tables; a sequential (not progressive)
// scan always decodes with both, whatever its spectral range says.
bool scanTablesDefined(const uint8_t* data, std::size_t length, const bool (&defined)[2][4],
                       bool progressive) {
    if (length < 1) return false;
    const std::size_t components = data[0];
    if (components < 1 || components > 4 || length < 1 + 2 * components + 3) return false;
    const uint8_t spectralStart = data[1 + 2 * components], spectralEnd = data[2 + 2 * components];
    for (std::size_t i = 0; i < components; ++i) {
        const int dc = data[2 + 2 * i] >> 4, ac = data[2 + 2 * i] & 0x0F;
        if (dc > 3 || ac > 3) return false;
        if ((!progressive || spectralStart == 0) && !defined[0][dc]) return false;
        if ((!progressive || spectralEnd > 0) && !defined[1][ac]) return false;
    }
    return true;
}

// Walks the JPEG's marker segments (and the entropy-coded data after each scan header) and checks every
// Huffman table segment before stb_image sees it.
bool checkJpegSegments(const uint8_t* data, std::size_t size, std::string& error) {
    std::size_t pos = 2;     // after SOI
    bool defined[2][4] = {}; // Huffman tables seen so far, by class (DC, AC) and id
    bool progressive = false;
    while (pos + 1 < size) {
        if (data[pos] != 0xFF) {
            error = "damaged JPEG marker";
            return false;
        }
        const uint8_t marker = data[pos + 1];
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        pos += 2;
        if (marker == 0xD9) return true;                          // end of image
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) // no length
            continue;
        // A segment cut short would be read on as zeros by the decoder: refused here instead.
        const std::size_t length = size - pos < 2 ? 0 : readBigEndian16(data + pos);
        if (length < 2 || length > size - pos) {
            error = "truncated JPEG segment";
            return false;
        }
        if (marker == 0xC2) progressive = true;
        if (marker == 0xC4 && !checkHuffmanTables(data + pos + 2, length - 2, defined)) {
            error = "damaged JPEG Huffman table";
            return false;
        }
        if (marker == 0xDA && !scanTablesDefined(data + pos + 2, length - 2, defined, progressive)) {
            error = "JPEG scan uses a Huffman table it never defines";
            return false;
        }
        pos += length;
        if (marker == 0xDA) {
            // Entropy-coded data up to the next marker that is not a stuffed byte or a restart.
            while (pos + 1 < size && !(data[pos] == 0xFF && data[pos + 1] != 0 &&
                                       !(data[pos + 1] >= 0xD0 && data[pos + 1] <= 0xD7)))
                ++pos;
        }
    }
    return true; // cut short in the image data: the decoder reports what is missing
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
        if (!checkJpegSegments(data, size, error)) return false;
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
