#pragma once
// The keyboard's focus drawn over a control or a board key: a frame of two bands, yellow outside and
// black inside, so it shows against the dark background and against a white key alike.
#include "engine/base/Rect.h"
#include "engine/scene/Node.h"

namespace game {

class FocusRing : public engine::Node {
public:
    static constexpr const char* NODE_NAME = "focusRing";
    // Band widths in design points.
    static constexpr float OUTER_BAND = 6.0f;
    static constexpr float INNER_BAND = 3.0f;

    static FocusRing* create();
    bool init() override;

    // Frames `box` (in the parent's space): the bands lie just outside it.
    void frame(const engine::Rect& box);

protected:
    GT_CREATE_FRIEND;
    FocusRing() = default;
};

} // namespace game
