#pragma once
// Numbers as text, the same on every platform (the browser's C++ library has no floating-point
// std::to_chars): the shortest decimal text that reads back as the same float.
#include <string>

namespace engine {

// "0.1" for 0.1f, "3" for 3.0f, "1e+30" for 1e30f; finite values only (others give "0").
std::string shortestFloatText(float value);

} // namespace engine
