// One picture in the two forms a backend takes a white image in: its alpha alone and the same image
// in RGBA, as the renderers' tests draw them side by side. Left of column 20 nothing is covered, and
// left of column 19, away from any coverage, the RGBA image is (0, 0, 0, 0) as image writers leave
// empty space.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testing_support {

struct WhiteAlphaPicture {
    static constexpr int W = 61, H = 37;
    std::vector<uint8_t> alpha, rgba;

    WhiteAlphaPicture() : alpha(static_cast<std::size_t>(W) * H), rgba(alpha.size() * 4) {
        for (std::size_t i = 0; i < alpha.size(); ++i) {
            const bool empty = i % W < 20;
            alpha[i] = static_cast<uint8_t>(empty || i % 5 == 0 ? 0 : (i * 37 + i / W * 11) % 256);
            const uint8_t colour = i % W < 19 ? 0 : 255;
            rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = colour;
            rgba[i * 4 + 3] = alpha[i];
        }
    }
};

} // namespace testing_support
