/*
 * Loads pictures with stb_image and saves them with libpng, as straight RGBA with 8 bits a
 * channel. Before saving, the colours of fully transparent pixels are rewritten by bleedColours,
 * so a file read back looks the same but may differ from the saved picture in those hidden
 * colours. The caller's picture is not changed.
 */
#include "PngFile.h"

#include <png.h>
#include <stb_image.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace artgen {

namespace {

// Spreads the colours of visible pixels outwards by one pixel per pass while alpha stays 0. With
// two passes, a transparent pixel beside the art takes the mean of its visible neighbours, the
// next one out takes the mean of those just filled, and a third is set to zero.
Image bleedColours(const Image& image, int passes) {
    Image out = image;
    int w = image.width(), h = image.height();
    std::vector<uint8_t> known(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            known[static_cast<std::size_t>(y) * w + x] = image.pixel(x, y).a > 0;
    }
    for (int pass = 0; pass < passes; ++pass) {
        // New marks take effect only after the pass; otherwise a pixel filled early in the scan
        // would pass its colour on to the right and down within the same pass.
        std::vector<uint8_t> next = known;
        Image src = out;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (known[static_cast<std::size_t>(y) * w + x]) continue;
                int r = 0, g = 0, b = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        if (!known[static_cast<std::size_t>(ny) * w + nx]) continue;
                        Rgba c = src.pixel(nx, ny);
                        r += c.r, g += c.g, b += c.b, ++n;
                    }
                }
                if (n > 0) {
                    out.setPixel(x, y,
                                 {static_cast<uint8_t>(r / n), static_cast<uint8_t>(g / n),
                                  static_cast<uint8_t>(b / n), 0});
                    next[static_cast<std::size_t>(y) * w + x] = 1;
                }
            }
        }
        known.swap(next);
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!known[static_cast<std::size_t>(y) * w + x]) out.setPixel(x, y, {0, 0, 0, 0});
        }
    }
    return out;
}

} // namespace

bool readPng(const std::string& path, Image& out) {
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds, so n only reports the
    // file's own count and is not used. The smart pointer frees the buffer on each return.
    std::unique_ptr<uint8_t, decltype(&stbi_image_free)> pixels(stbi_load(path.c_str(), &w, &h, &n, 4),
                                                                &stbi_image_free);
    if (!pixels) {
        std::fprintf(stderr, "artgen: cannot read %s\n", path.c_str());
        return false;
    }
    out = Image(w, h);
    std::copy(pixels.get(), pixels.get() + static_cast<std::size_t>(w) * h * 4, out.data());
    return true;
}

bool writePng(const std::string& path, const Image& image, PngRows rows) {
    std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // libpng accepts a null png here, so this one branch covers the failure of either create
        // call.
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports an error by jumping back here with a non-zero result, so this must be set
    // before the calls below that can fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fprintf(stderr, "artgen: libpng failed on %s\n", path.c_str());
        return false;
    }
    png_init_io(png, file.get());
    png_set_compression_level(png, 9);
    png_set_compression_mem_level(png, 9);
    png_set_filter(png, 0, rows == PngRows::Unfiltered ? PNG_FILTER_NONE : PNG_ALL_FILTERS);
    png_set_IHDR(png, info, image.width(), image.height(), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Writes the header chunks, so compression, filter and IHDR have to be set by now; the rows
    // may only follow it, and png_write_end completes the file.
    png_write_info(png, info);
    // Transparent pixels next to the art take its colour, so filtering at the edges does not pull in
    // black; the rest carry none, which keeps the files small.
    Image bled = bleedColours(image, 2);
    for (int y = 0; y < bled.height(); ++y) {
        png_write_row(png, bled.data() + static_cast<std::size_t>(y) * bled.width() * 4);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace artgen
