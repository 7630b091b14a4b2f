#pragma once
// The path of a word over the 25 keys: one key per letter, each bonded to the one before, no key used
// twice. The answer is the first placement in depth-first ascending-index order (lowest start key, then
// lowest next key), the one the hint hand traces.
//
// The search answers in bounded time on any board: a word whose letters the board does not hold is
// refused before any step, branches whose remaining letters cannot be reached are cut, dead ends are
// remembered by the keys they used, and a step budget stops a search no real level comes near.
#include "game/content/BoardModel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class WordPathSearch {
public:
    // Steps (keys tried) one search may take before it gives the word up as not on the board.
    static constexpr long STEP_BUDGET = 4000;

    // Keys 0..min(25, keyTexts.size()) - 1; a key matches a letter when its text is that one character.
    explicit WordPathSearch(const std::vector<std::string>& keyTexts);

    // One key index per byte of `word`, or all -1 when the word is not on the board (or the budget ran
    // out). Empty for an empty word.
    std::vector<int> find(const std::string& word);
    // Extends `path` from path[depth] (= currentKey, with path[0..depth] already placed) to the word's
    // end; on failure path[depth + 1..] are left at -1.
    bool extend(const std::string& word, int depth, int currentKey, std::vector<int>& path);

    // Whether the last search stopped on the step budget.
    bool gaveUp() const { return gaveUp_; }
    // Steps the last search took.
    long steps() const { return steps_; }

private:
    using KeyMask = uint32_t;
    bool holdsLetters(const std::string& word) const;
    bool canFinish(const std::string& word, int depth, int key, KeyMask used) const;
    bool step(const std::string& word, int depth, int key, KeyMask used, std::vector<int>& path);
    void reset();
    void prepare(const std::string& word);
    bool isDead(uint64_t state) const;
    void markDead(uint64_t state);
    static std::size_t slotOf(uint64_t state, std::size_t mask);

    // What the word still needs from position i on: the keys of its letters, and how many of each
    // (indexed as letters_).
    struct Suffix {
        KeyMask keys = 0;
        uint8_t need[BoardModel::KEYS + 1] = {};
    };

    KeyMask keysOf_[256] = {};     // keys showing each byte
    std::vector<uint8_t> letters_; // the word's distinct bytes, in first-seen order
    std::vector<Suffix> suffixes_; // suffixes_[i]: from position i on
    std::vector<uint64_t> dead_;   // (used keys, key) states found to lead nowhere
    std::size_t deadCount_ = 0;
    long steps_ = 0;
    bool gaveUp_ = false;
};

} // namespace game
