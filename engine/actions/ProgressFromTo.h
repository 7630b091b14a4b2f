/*
 * Declares an interval action between two given percentages; both ends are set at creation, so
 * nothing is read from the target.
 */
#pragma once
#include "engine/actions/Action.h"

namespace engine {

// Animates a ProgressRing's percentage.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    bool init(float duration, float fromPercentage, float toPercentage);
    void update(float t) override;
    Action* clone() const override;

private:
    float from_ = 0, to_ = 100;
};

} // namespace engine
