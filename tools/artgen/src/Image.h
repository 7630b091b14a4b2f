#pragma once
// A straight-alpha RGBA8 picture, row 0 at the top, with the few drawing steps the art needs.
#include <cstdint>
#include <vector>

namespace artgen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

class Image {
public:
    Image() = default;
    Image(int width, int height, Rgba fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    uint8_t* data() { return pixels_.data(); }
    const uint8_t* data() const { return pixels_.data(); }
    Rgba pixel(int x, int y) const;
    void setPixel(int x, int y, Rgba c);

    // Copies src into this picture with its top-left at (x, y), replacing the pixels (no blending).
    void copyFrom(const Image& src, int x, int y);
    // Draws src over this picture with its top-left at (x, y), "source over" blending, times opacity.
    void drawOver(const Image& src, int x, int y, float opacity = 1.0f);
    // Filled disc with anti-aliased edge; centre and radius in pixels (pixel centres at +0.5).
    void fillDisc(float cx, float cy, float radius, Rgba colour);
    // Ring between two radii, anti-aliased on both edges.
    void fillRing(float cx, float cy, float innerRadius, float outerRadius, Rgba colour);
    // A resampled copy (filtering in premultiplied space, so transparent edges stay clean).
    Image resized(int width, int height) const;
    // Every colour moved towards its grey level by amount (0 keeps the colour, 1 is grey).
    void desaturate(float amount);

private:
    void blendPixel(int x, int y, Rgba c, float coverage);

    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

} // namespace artgen
