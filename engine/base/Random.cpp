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

int randomInt(int min, int max) {
    if (max < min) std::swap(min, max);
    return std::uniform_int_distribution<int>(min, max)(random());
}

} // namespace engine
