#pragma once
// The engine's shared random generator: one MT19937, seeded once from std::random_device
// unless a test or the --seed option seeds it first.
#include <cstdint>
#include <random>

namespace engine {

std::mt19937& random();
void seedRandom(uint32_t seed);
// Uniform integer in [min, max] (both inclusive) from the shared generator.
int randomInt(int min, int max);
// Uniform integer in [0, bound) from `generator` (bound > 0), by the same steps with every C++ library:
// std::uniform_int_distribution's algorithm is each library's own, so the browser build (libc++) and
// the desktop (libstdc++) would play different games from one seed.
uint32_t uniformBelow(std::mt19937& generator, uint32_t bound);

} // namespace engine
