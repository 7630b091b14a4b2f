#pragma once
// The game's bitmap-font label: picks the small, medium or large font of VGame by the requested size
// and scales it to that size, centred horizontally.
#include "engine/scene/Label.h"

#include <string>

namespace game {

class VLabel : public engine::Label {
public:
    // Requested size in points: up to 30 uses the small font (base 24), up to 60 the medium font (base
    // 48), anything larger the large font (base 96); the scale is size / base. Autoreleased; never null
    // unless the allocation fails.
    static VLabel* create(const std::string& text, float size);

    // The font slot and scale create() would pick for a requested size.
    struct FontChoice {
        std::string fontFile;
        float scale;
    };
    static FontChoice fontFor(float size);

protected:
    VLabel() = default;
    bool initWithTextAndSize(const std::string& text, float size);
};

} // namespace game
