#pragma once
// Board rules, the shared shuffle, the analytics payload writer and the level batch. Every function is
// static and keeps no state; the singleton accessors exist for callers that hold an instance.
#include "engine/base/Random.h"
#include "engine/base/Value.h"

#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace game {

// What one run of the level batch did.
struct LevelBatchResult {
    bool ok = false;
    int levelsWritten = 0;
    int failedStage = 0;    // the stage that could not be made (0 when none)
    long long attempts = 0; // matrix generations tried over the whole batch
    std::string message;    // why the batch stopped, when it did
};

class GameUtils {
public:
    static GameUtils* getInstance();
    static void destroyInstance();

    // --- board rules ------------------------------------------------------------------------------
    // Keys a and b are bonded when they differ and their rows and columns each differ by at most one
    // (no wrap-around from one row's end to the next row's start).
    static bool isBondValid(int a, int b);

    // The path of `word` over the 25 key texts (key-index order): one key index per character, the
    // first placement in depth-first ascending-index order, or all -1 when the word is not on the board.
    // Bounded on any board (see WordPathSearch).
    static std::vector<int> findKeyIndexesFromMatrix(const std::string& word,
                                                     const std::vector<std::string>& keyTexts);
    // The same over the play scene's key labels (anything with getString()), read as displayed.
    template <class LabelList>
    static std::vector<int> findKeyIndexesFromMatrix(const std::string& word, const LabelList& labels) {
        std::vector<std::string> texts;
        texts.reserve(labels.size());
        for (const auto& label : labels)
            texts.push_back(label ? label->getString() : std::string());
        return findKeyIndexesFromMatrix(word, texts);
    }
    // One depth-first step: extends `path` from path[depth] (= currentKey) to the word's end.
    static bool findNextKey(const std::string& word, int depth, int currentKey,
                            const std::vector<std::string>& keyTexts, std::vector<int>& path);

    // --- shuffles ---------------------------------------------------------------------------------
    // The one process-wide generator behind every shuffle: MT19937 at its default seed, never reseeded,
    // so the same calls in a fresh process give the same shuffles.
    static std::mt19937& shuffleEngine();
    // Uniform permutation: walks from the first element to the one before the last, swapping each with
    // one drawn uniformly from itself and the elements after it.
    template <class T> static void shuffle(T* items, std::size_t count, std::mt19937& generator) {
        if (count < 2) return;
        for (std::size_t i = 0; i + 1 < count; ++i) {
            const std::size_t j = i + engine::uniformBelow(generator, static_cast<uint32_t>(count - i));
            if (j != i) std::swap(items[i], items[j]);
        }
    }
    template <class T> static void shuffle(std::vector<T>& items, std::mt19937& generator) {
        shuffle(items.data(), items.size(), generator);
    }
    template <class T> static void shuffle(std::vector<T>& items) { shuffle(items, shuffleEngine()); }

    // --- analytics payloads -------------------------------------------------------------------------
    // A compact JSON object of the map's integer, float, double, boolean and string entries, in the
    // map's iteration order; entries of other types are left out.
    static std::string valueMapToJSONString(const engine::ValueMap& map);

    // --- level batch ----------------------------------------------------------------------------------
    // Generations tried for one level before the batch gives up on it.
    static constexpr int MAX_ATTEMPTS_PER_LEVEL = 2000;
    // Called after each level is written: stage number (1..25) and the generations it took.
    using LevelProgress = std::function<void(int stage, int attempts)>;
    // Makes the 25 levels of a category from its word list into the engine's writable directory:
    // level1.json..level10.json with 6 words never used before in the batch, level11.json..level25.json
    // with 9 words each used at most `reuseLimit` times before (one more once more than `raiseAfter`
    // levels are written). Stops at the first level that cannot be made or written.
    static LevelBatchResult generateLevelsJSON(const std::string& nameSpace, int reuseLimit, int raiseAfter,
                                               const LevelProgress& progress = {},
                                               int maxAttemptsPerLevel = MAX_ATTEMPTS_PER_LEVEL);
    // The level file text of a matrix and its words: "matrix" (empty cells get fill letters from the
    // engine's shared generator, one draw per empty cell in cell order), "words", "noOfWords".
    static std::string levelJSON(const std::vector<std::string>& matrix,
                                 const std::vector<std::string>& words);

    virtual ~GameUtils() = default;
};

} // namespace game
