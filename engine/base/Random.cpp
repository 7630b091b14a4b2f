/*
 * Keeps one process-wide generator and draws unbiased integers from it. The first random() seeds
 * it from the system unless seedRandom() ran before; after a fixed seed, the same order of calls
 * gives the same numbers.
 */
#include "engine/base/Random.h"

namespace engine {

namespace {
struct SharedGenerator {
    std::mt19937 engine;
    bool seeded = false;
};
SharedGenerator& shared() {
    static SharedGenerator generator;
    return generator;
}
} // namespace

std::mt19937& random() {
    SharedGenerator& g = shared();
    if (!g.seeded) {
        std::random_device device;
        g.engine.seed(device());
        g.seeded = true;
    }
    return g.engine;
}

void seedRandom(uint32_t seed) {
    SharedGenerator& g = shared();
    g.engine.seed(seed);
    g.seeded = true;
}

uint32_t uniformBelow(std::mt19937& generator, uint32_t bound) {
    if (bound <= 1) return 0;
    // Rejects the few draws below 2^32 mod bound, so every remainder is equally likely.
    const uint32_t threshold = static_cast<uint32_t>(-bound) % bound;
    // With bound 6 the threshold is 4: draws 0 to 3 are retried, leaving 4294967292 values, a
    // multiple of 6.
    for (;;) {
        const uint32_t draw = static_cast<uint32_t>(generator());
        if (draw >= threshold) return draw % bound;
    }
}

int randomInt(int min, int max) {
    if (max < min) std::swap(min, max);
    // Computed in 64 bits because the full int range spans 2^32; a raw draw then serves as the
    // offset.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
    const uint32_t offset = span > UINT32_MAX ? static_cast<uint32_t>(random()())
                                              : uniformBelow(random(), static_cast<uint32_t>(span));
    return static_cast<int>(static_cast<int64_t>(min) + offset);
}

} // namespace engine
