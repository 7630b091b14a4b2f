#pragma once
// A headless engine whose file lookup finds the small word lists under fixtures/tree first, then the
// shipped asset tree, with the engine's shared generator (shuffles and draws) at a fixed seed so every
// run places the same words.
#include "tests/support/HeadlessApp.h"

#include "game/content/BoardModel.h"
#include "game/content/GameUtils.h"

#include "engine/base/Random.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace content_tests {

inline std::string fixtureDir(const char* name) {
    return (std::filesystem::path(__FILE__).parent_path() / "fixtures" / name).string() + "/";
}

struct ContentApp : testing_support::HeadlessApp {
    static constexpr uint32_t SEED = 5489;
    ContentApp() {
        engine::seedRandom(SEED);
        engine().fileUtils().addSearchPath(fixtureDir("tree"), true);
    }
};

// True when every letter of `word` (spaces dropped) can be traced on the cells.
inline bool traceable(const std::string& word, const std::vector<std::string>& cells) {
    std::string letters;
    for (char c : word)
        if (c != ' ') letters += c;
    const std::vector<int> path = game::GameUtils::findKeyIndexesFromMatrix(letters, cells);
    return !path.empty() && std::find(path.begin(), path.end(), -1) == path.end();
}

inline int countCells(const std::vector<std::string>& cells, const std::string& value) {
    return static_cast<int>(std::count(cells.begin(), cells.end(), value));
}

} // namespace content_tests
