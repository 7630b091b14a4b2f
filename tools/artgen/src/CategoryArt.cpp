/*
 * Paints category pictures from back to front on a transparent square canvas: discs and rings in
 * shades of a colour, then the emoji on top. The main radii and emoji sizes are fractions of the
 * canvas side, while ring insets, lip and borders are fixed pixel counts. The functions share no
 * state and all end in placeEmoji, which draws nothing for an empty emoji, so a glyph that could
 * not be rendered still gives the bare disc.
 */
#include "CategoryArt.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

constexpr Rgba kBar{63, 39, 91, 255};
constexpr Rgba kRule{77, 66, 89, 255};

// Moves each channel the given fraction of the way to 255 and keeps alpha: 100 at 0.35 becomes
// 154. The amount must lie in 0 to 1 for the result to fit a byte.
Rgba lighter(Rgba c, float amount) {
    auto up = [amount](uint8_t v) { return static_cast<uint8_t>(std::lround(v + (255 - v) * amount)); };
    return {up(c.r), up(c.g), up(c.b), c.a};
}

Rgba darker(Rgba c, float amount) {
    auto down = [amount](uint8_t v) { return static_cast<uint8_t>(std::lround(v * (1.0f - amount))); };
    return {down(c.r), down(c.g), down(c.b), c.a};
}

// The emoji scaled so that its wider side is `size` pixels, centred at (cx, cy), over a soft shadow.
void placeEmoji(Image& canvas, const Image& emoji, float size, float cx, float cy, float opacity,
                bool shadow) {
    if (emoji.empty()) return;
    // Scaling by the longer side keeps the proportions: a 136 x 128 emoji at size 153.6 becomes
    // 154 x 145.
    float k = size / static_cast<float>(std::max(emoji.width(), emoji.height()));
    int w = static_cast<int>(std::lround(emoji.width() * k));
    int h = static_cast<int>(std::lround(emoji.height() * k));
    Image scaled = emoji.resized(w, h);
    int x = static_cast<int>(std::lround(cx - w / 2.0f));
    int y = static_cast<int>(std::lround(cy - h / 2.0f));
    if (shadow) {
        Image dark = scaled;
        for (int yy = 0; yy < dark.height(); ++yy) {
            for (int xx = 0; xx < dark.width(); ++xx) {
                Rgba p = dark.pixel(xx, yy);
                // Keeping each pixel's alpha gives the shadow the emoji's outline, soft edges
                // included.
                dark.setPixel(xx, yy, {32, 19, 47, p.a});
            }
        }
        // The drop grows with the size but is at least 2 pixels: 153.6 gives 3, 297.6 gives 7.
        int off = std::max(2, static_cast<int>(size / 40));
        canvas.drawOver(dark, x, y + off, 0.25f * opacity);
    }
    canvas.drawOver(scaled, x, y, opacity);
}

} // namespace

Image CategoryArt::icon(const Image& emoji, Rgba colour) {
    const float s = kIconSize, c = s / 2;
    Image img(kIconSize, kIconSize);
    // Must come before the main disc, which covers all but a thin darker crescent at the bottom.
    img.fillDisc(c, c + 3, s * 0.47f, darker(colour, 0.3f)); // a lip below the disc
    img.fillDisc(c, c, s * 0.47f, colour);
    img.fillRing(c, c, s * 0.47f - 10, s * 0.47f - 4, lighter(colour, 0.35f));
    placeEmoji(img, emoji, s * 0.64f, c, c, 1.0f, true);
    return img;
}

Image CategoryArt::watermark(const Image& emoji, Rgba colour) {
    const float s = kWatermarkSize, c = s / 2;
    Image img(kWatermarkSize, kWatermarkSize);
    Rgba pale = lighter(colour, 0.82f);
    img.fillDisc(c, c, s * 0.49f, pale);
    img.fillRing(c, c, s * 0.49f - 14, s * 0.49f - 6, lighter(colour, 0.55f));
    placeEmoji(img, emoji, s * 0.62f, c, c, 1.0f, true);
    return img;
}

Image CategoryArt::statSelected(const Image& emoji, Rgba colour) {
    const float s = kStatSize, c = s / 2;
    Image img(kStatSize, kStatSize);
    img.fillDisc(c, c, s * 0.48f, {255, 255, 255, 255});
    // The radius is 8 pixels smaller, so the white disc stays visible as a border of that width.
    img.fillDisc(c, c, s * 0.48f - 8, colour);
    placeEmoji(img, emoji, s * 0.62f, c, c, 1.0f, true);
    return img;
}

Image CategoryArt::statUnselected(const Image& emoji) {
    const float s = kStatSize, c = s / 2;
    Image img(kStatSize, kStatSize);
    img.fillDisc(c, c, s * 0.48f, kRule);
    img.fillDisc(c, c, s * 0.48f - 8, kBar);
    // desaturate works in place, so it needs a copy of the const emoji.
    Image grey = emoji;
    grey.desaturate(0.65f);
    placeEmoji(img, grey, s * 0.56f, c, c, 0.8f, false);
    return img;
}

} // namespace artgen
