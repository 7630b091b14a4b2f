/*
 * Assembles image files as byte strings, either through stb_image_write or by hand, field by
 * field. The hand-made PNGs share one chunk writer and checksum, so a decoder gets past the chunk
 * checks and meets the intended defect.
 */
#include "tests/support/ImageFixtures.h"

#include <stb/stb_image_write.h>

#include <vector>

namespace testing_support {

namespace {

void putBigEndian32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// The length counts the data alone, while the checksum covers the type and the data.
void putChunk(std::string& out, const char* type, const std::string& data) {
    putBigEndian32(out, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    putBigEndian32(out, pngCrc(body));
}

} // namespace

// Bitwise CRC-32 with the lowest bit first, inverted at the start and the end; "123456789" gives
// 0xCBF43926.
uint32_t pngCrc(const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        c ^= byte;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

std::string makePng(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {r, g, b, a});
    std::string out;
    // The callback appends, so the output is complete however many pieces the writer delivers.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
        },
        &out, width, height, 4, pixels.data(), width * 4);
    return out;
}

std::string makePngHeaderOnly(uint32_t width, uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putBigEndian32(header, width);
    putBigEndian32(header, height);
    // The explicit length keeps the zero bytes, which would otherwise end the string.
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, deflate, no filter, no interlace
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", std::string("\x78\x9c\x03\x00", 4)); // a deflate stream cut short
    putChunk(png, "IEND", "");
    return png;
}

std::string breakPngChunk(const std::string& png, int chunkIndex) {
    std::string out = png;
    // Chunks start after the 8-byte signature, and each takes 12 bytes besides its data. IHDR
    // holds 13, so chunk 1 starts at 8 + 25 = 33. The chunk asked for must exist and have data.
    std::size_t pos = 8;
    for (int i = 0; i < chunkIndex; ++i) {
        // Going through uint8_t stops a signed char of 0x80 or more from spreading its sign bit.
        const uint32_t length = (uint32_t(uint8_t(out[pos])) << 24) |
                                (uint32_t(uint8_t(out[pos + 1])) << 16) |
                                (uint32_t(uint8_t(out[pos + 2])) << 8) | uint32_t(uint8_t(out[pos + 3]));
        pos += 12 + length;
    }
    out[pos + 8] = static_cast<char>(out[pos + 8] ^ 0x01); // first data byte
    return out;
}

std::string makeJpegHeaderOnly(uint16_t width, uint16_t height) {
    std::string jpeg("\xFF\xD8\xFF\xC0\x00\x0B\x08", 7); // start of image, baseline frame of 11 bytes
    // JPEG stores the height before the width, high byte first.
    jpeg += static_cast<char>(height >> 8);
    jpeg += static_cast<char>(height & 0xFF);
    jpeg += static_cast<char>(width >> 8);
    jpeg += static_cast<char>(width & 0xFF);
    jpeg += std::string("\x01\x01\x11\x00", 4); // one component, 1x1 sampling, table 0
    return jpeg;
}

std::string makePgm16(int width, int height) {
    std::string pgm = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n65535\n";
    // A maxval above 255 means two bytes per sample, high byte first: each is 0x1234, or 4660.
    for (int i = 0; i < width * height; ++i)
        pgm += std::string("\x12\x34", 2);
    return pgm;
}

} // namespace testing_support
