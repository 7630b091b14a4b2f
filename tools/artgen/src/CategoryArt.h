#pragma once
// The four pictures of a category (board icon, dialog watermark, statistics icon selected and not),
// drawn from its emoji on discs of its colour. The game shows these at half their pixel size on
// standard screens and at their pixel size on double-size ones (it multiplies by the content scale
// factor), so the same files serve both resolution directories.
#include "EmojiRenderer.h"
#include "Image.h"

#include <string>

namespace artgen {

class CategoryArt {
public:
    static constexpr int kIconSize = 240;      // shown 120 points wide on a 172-point tile
    static constexpr int kWatermarkSize = 480; // shown 240 to 276 points wide in the dialogs
    static constexpr int kStatSize = 216;      // shown 108 points wide, 125 points apart

    static Image icon(const Image& emoji, Rgba colour);
    static Image watermark(const Image& emoji, Rgba colour);
    static Image statSelected(const Image& emoji, Rgba colour);
    static Image statUnselected(const Image& emoji);
};

} // namespace artgen
