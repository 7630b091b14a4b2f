/*
 * Stores rows of four bytes per pixel and does the drawing on them. Colours are mixed in one
 * place, blendPixel: drawOver feeds it source pixels and fillRing feeds it edge coverage. It also
 * clips, so drawn shapes may reach past the border, whereas pixel and setPixel check nothing and
 * need coordinates in range.
 */
#include "Image.h"

#include <stb_image_resize.h>

#include <algorithm>
#include <cmath>

namespace artgen {

Image::Image(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height * 4) {
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = fill.r;
        pixels_[i + 1] = fill.g;
        pixels_[i + 2] = fill.b;
        pixels_[i + 3] = fill.a;
    }
}

Rgba Image::pixel(int x, int y) const {
    const uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::setPixel(int x, int y, Rgba c) {
    uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void Image::copyFrom(const Image& src, int x, int y) {
    for (int sy = 0; sy < src.height(); ++sy) {
        for (int sx = 0; sx < src.width(); ++sx) {
            int dx = x + sx, dy = y + sy;
            if (dx >= 0 && dy >= 0 && dx < width_ && dy < height_) setPixel(dx, dy, src.pixel(sx, sy));
        }
    }
}

// Source-over for straight alpha: oa is the resulting alpha, and each colour is the alpha-weighted
// sum of both divided by oa. White at coverage 0.5 over opaque black gives opaque grey 128; over a
// fully transparent pixel the colour stays white and only alpha is halved.
void Image::blendPixel(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    float sa = c.a / 255.0f * std::clamp(coverage, 0.0f, 1.0f);
    // Leaving here also keeps oa above zero for the division in mix.
    if (sa <= 0.0f) return;
    Rgba d = pixel(x, y);
    float da = d.a / 255.0f;
    float oa = sa + da * (1.0f - sa);
    auto mix = [&](uint8_t s, uint8_t dc) {
        float v = (s * sa + dc * da * (1.0f - sa)) / oa;
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
    };
    setPixel(x, y,
             {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), static_cast<uint8_t>(std::lround(oa * 255.0f))});
}

void Image::drawOver(const Image& src, int x, int y, float opacity) {
    for (int sy = 0; sy < src.height(); ++sy) {
        for (int sx = 0; sx < src.width(); ++sx)
            blendPixel(x + sx, y + sy, src.pixel(sx, sy), opacity);
    }
}

void Image::fillDisc(float cx, float cy, float radius, Rgba colour) {
    // The negative inner radius switches the inner edge off; 0 would fade a pixel lying within
    // half a pixel of the centre.
    fillRing(cx, cy, -1.0f, radius, colour);
}

void Image::fillRing(float cx, float cy, float innerRadius, float outerRadius, Rgba colour) {
    int x0 = std::max(0, static_cast<int>(cx - outerRadius - 2));
    int x1 = std::min(width_ - 1, static_cast<int>(cx + outerRadius + 2));
    int y0 = std::max(0, static_cast<int>(cy - outerRadius - 2));
    int y1 = std::min(height_ - 1, static_cast<int>(cy + outerRadius + 2));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // Coverage falls from 1 to 0 across one pixel: at radius 10, a distance of 9.5 gives
            // 1, 10 gives 0.5 and 10.5 gives 0.
            float outer = std::clamp(outerRadius - d + 0.5f, 0.0f, 1.0f);
            float inner = innerRadius < 0 ? 1.0f : std::clamp(d - innerRadius + 0.5f, 0.0f, 1.0f);
            blendPixel(x, y, colour, outer * inner);
        }
    }
}

Image Image::resized(int width, int height) const {
    // Premultiply, filter, then divide again.
    std::vector<uint8_t> pre(pixels_);
    // Weighted by alpha, a transparent pixel adds nothing to its neighbours, whatever colour it
    // holds.
    for (std::size_t i = 0; i < pre.size(); i += 4) {
        for (int k = 0; k < 3; ++k)
            pre[i + k] = static_cast<uint8_t>((pre[i + k] * pre[i + 3] + 127) / 255);
    }
    Image out(width, height);
    stbir_resize_uint8(pre.data(), width_, height_, 0, out.data(), width, height, 0, 4);
    for (std::size_t i = 0; i < out.pixels_.size(); i += 4) {
        int a = out.pixels_[i + 3];
        for (int k = 0; k < 3; ++k) {
            // Colour and alpha are rounded separately, so a colour can end just above its alpha;
            // the cap keeps the quotient within a byte.
            out.pixels_[i + k] =
                a == 0 ? 0 : static_cast<uint8_t>(std::min(255, (out.pixels_[i + k] * 255 + a / 2) / a));
        }
    }
    return out;
}

// The weights add up to 1, so greys stay as they are, and alpha is untouched. Pure red has grey
// 76.2 and at 0.65 becomes (139, 50, 50).
void Image::desaturate(float amount) {
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        float grey = 0.299f * pixels_[i] + 0.587f * pixels_[i + 1] + 0.114f * pixels_[i + 2];
        for (int k = 0; k < 3; ++k) {
            pixels_[i + k] =
                static_cast<uint8_t>(std::lround(pixels_[i + k] + (grey - pixels_[i + k]) * amount));
        }
    }
}

} // namespace artgen
