#pragma once
// Small image files made in memory for the decoder tests: real PNGs, damaged ones, headers that ask for
// huge pictures, and formats the game does not read.
#include <cstdint>
#include <string>

namespace testing_support {

// A w x h RGBA PNG filled with one colour.
std::string makePng(int width, int height, uint8_t r = 200, uint8_t g = 40, uint8_t b = 90, uint8_t a = 255);
// A valid PNG whose header claims width x height (right checksums) over a tiny, truncated image.
std::string makePngHeaderOnly(uint32_t width, uint32_t height);
// `png` with one byte of the chunk starting at byte `chunkIndex` (0 = IHDR) changed, checksum left.
std::string breakPngChunk(const std::string& png, int chunkIndex);
// A JPEG start of frame announcing width x height and nothing else.
std::string makeJpegHeaderOnly(uint16_t width, uint16_t height);
// A binary 16-bit greyscale PGM (maxval 65535).
std::string makePgm16(int width, int height);
// The CRC-32 of PNG chunks.
uint32_t pngCrc(const std::string& bytes);

} // namespace testing_support
