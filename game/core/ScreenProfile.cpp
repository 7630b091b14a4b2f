/*
 * Turns a frame's shape and pixel width into layout values by a first-match search through a table
 * of minimum ratios. The ratio settles the screen type, design height and scale, and the width
 * settles the HD fields, so the two choices are independent.
 */
#include "game/core/ScreenProfile.h"

#include <iterator>

namespace game {

namespace {

constexpr float DESIGN_WIDTH = 800.0f;

struct ProfileRow {
    float minRatio;    // r >= minRatio selects the row (rows tried from the top)
    float fixedHeight; // 0: the height follows the frame (800 * r)
    float scale;
};

// Screen types 0..3 in order; anything below the last row is type 4.
constexpr ProfileRow PROFILE_ROWS[] = {
    {2.0f, 0.0f, 1.0f},
    {1.75f, 0.0f, 1.0f},
    {1.6f, 0.0f, 1.0f},
    {1.5f, 1200.0f, 0.9f},
};
constexpr float SQUAREST_HEIGHT = 1064.0f;
constexpr float SQUAREST_SCALE = 0.775f;

} // namespace

ScreenProfile selectScreenProfile(float ratio, float frameWidthPixels) {
    ScreenProfile profile;
    profile.designWidth = DESIGN_WIDTH;
    // The squarest profile is filled in first, so a ratio that no row accepts keeps it: type 4,
    // the number of rows.
    profile.screenType = static_cast<int>(std::size(PROFILE_ROWS));
    profile.designHeight = SQUAREST_HEIGHT;
    profile.scale = SQUAREST_SCALE;
    for (std::size_t row = 0; row < std::size(PROFILE_ROWS); ++row) {
        if (ratio >= PROFILE_ROWS[row].minRatio) {
            profile.screenType = static_cast<int>(row);
            // A 1080 x 1920 frame has ratio 1.778: it misses the 2.0 row, takes the 1.75 row as
            // type 1, and gets a height of about 1422.
            profile.designHeight =
                PROFILE_ROWS[row].fixedHeight > 0 ? PROFILE_ROWS[row].fixedHeight : DESIGN_WIDTH * ratio;
            profile.scale = PROFILE_ROWS[row].scale;
            break;
        }
    }
    profile.hd = frameWidthPixels > HD_FRAME_WIDTH;
    profile.resolutionDirectory = profile.hd ? "w1600" : "w800";
    profile.contentScaleFactor = profile.hd ? 2.0f : 1.0f;
    return profile;
}

ScreenProfile selectScreenProfileForFrame(float frameWidthPixels, float frameHeightPixels) {
    // A zero width gives ratio 0, which no row accepts, so the result is type 4 without HD.
    const float ratio = frameWidthPixels > 0 ? frameHeightPixels / frameWidthPixels : 0.0f;
    return selectScreenProfile(ratio, frameWidthPixels);
}

FontSet fontsFor(bool hd) {
    if (hd) return {"bmfonts/font-48.fnt", "bmfonts/font-96.fnt", "bmfonts/font-192.fnt"};
    return {"bmfonts/font-24.fnt", "bmfonts/font-48.fnt", "bmfonts/font-96.fnt"};
}

} // namespace game
