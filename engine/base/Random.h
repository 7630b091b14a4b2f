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

} // namespace engine
