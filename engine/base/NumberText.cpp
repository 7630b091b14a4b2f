#include "engine/base/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

std::string shortestFloatText(float value) {
    if (!std::isfinite(value)) return "0";
    // Nine significant digits always read back as the same float; fewer usually do.
    char text[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof(text), "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    return text;
}

} // namespace engine
