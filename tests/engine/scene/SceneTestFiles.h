#pragma once
// Small files the scene tests write into the fixture's writable directory: images, sheets and fonts.
#include "tests/support/HeadlessApp.h"

#include <cstdint>
#include <fstream>
#include <stb/stb_image_write.h>
#include <string>
#include <vector>

namespace scene_test {

// A solid RGBA image written as PNG; returns the full path.
inline std::string writePng(testing_support::HeadlessApp& app, const std::string& name, int w, int h,
                            uint8_t r = 255, uint8_t g = 255, uint8_t b = 255) {
    std::vector<uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = 255;
    }
    const std::string path = app.writableDir() + name;
    stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4);
    return path;
}

inline std::string writeText(testing_support::HeadlessApp& app, const std::string& name,
                             const std::string& text) {
    const std::string path = app.writableDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Puts the writable directory first on the search path, so names written there resolve.
inline void searchWritableDir(testing_support::HeadlessApp& app) {
    app.engine().fileUtils().addSearchPath(app.writableDir(), true);
}

// A bitmap font with known metrics: line height 16, base 12; 'A' advances 10, 'B' 20, 'W' 30, ' ' 5,
// 'i' 4; the pair "AB" kerns by -3. Glyph boxes are 8 x 12 pixels on one 64 x 64 page.
inline const char* tinyFontText() {
    return "info face=\"Tiny\" size=16 bold=0 italic=0\n"
           "common lineHeight=16 base=12 scaleW=64 scaleH=64 pages=1 packed=0\n"
           "page id=0 file=\"tiny.png\"\n"
           "chars count=5\n"
           "char id=65 x=0 y=0 width=8 height=12 xoffset=1 yoffset=2 xadvance=10 page=0 chnl=15\n"
           "char id=66 x=10 y=0 width=8 height=12 xoffset=1 yoffset=2 xadvance=20 page=0 chnl=15\n"
           "char id=87 x=20 y=0 width=8 height=12 xoffset=1 yoffset=2 xadvance=30 page=0 chnl=15\n"
           "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\n"
           "char id=105 x=30 y=0 width=2 height=12 xoffset=1 yoffset=2 xadvance=4 page=0 chnl=15\n"
           "kernings count=1\n"
           "kerning first=65 second=66 amount=-3\n";
}

inline void writeTinyFont(testing_support::HeadlessApp& app) {
    writeText(app, "tiny.fnt", tinyFontText());
    writePng(app, "tiny.png", 64, 64);
    searchWritableDir(app);
}

} // namespace scene_test
