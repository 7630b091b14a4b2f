#pragma once
// The five screen profiles, picked once at launch from the frame's height-to-width ratio, and the
// bitmap fonts of the HD flag. Pure functions: no engine state is read or changed.
#include <string>

namespace game {

// What the launch code sets up for one frame shape. Sizes in design points unless stated.
struct ScreenProfile {
    int screenType = 0;              // 0 (tallest) .. 4 (squarest)
    float designWidth = 800;         // always 800
    float designHeight = 0;          // 800 * r for types 0..2, 1200 for 3, 1064 for 4
    float scale = 1.0f;              // layout factor: 1.0, 0.9 or 0.775
    bool hd = false;                 // frame wider than 800 pixels
    std::string resolutionDirectory; // "w1600" when HD, else "w800"
    float contentScaleFactor = 1.0f; // 2 when HD, else 1
};

// The bitmap fonts by slot.
struct FontSet {
    std::string small;
    std::string medium;
    std::string large;
};

// Frames wider than this many pixels are HD.
inline constexpr float HD_FRAME_WIDTH = 800.0f;

// ratio: frame height / frame width (single precision); frameWidthPixels decides the HD flag.
ScreenProfile selectScreenProfile(float ratio, float frameWidthPixels);
// The same from a frame size in pixels (ratio computed as height / width).
ScreenProfile selectScreenProfileForFrame(float frameWidthPixels, float frameHeightPixels);

// HD false: font-24 / font-48 / font-96; HD true: font-48 / font-96 / font-192 (under "bmfonts/").
FontSet fontsFor(bool hd);

} // namespace game
