#include "game/content/WordPathSearch.h"

#include "game/content/BoardModel.h"

#include <algorithm>
#include <bit>

namespace game {

namespace {

constexpr int SIDE = BoardModel::SIZE;
constexpr uint32_t ALL_KEYS = (1u << BoardModel::KEYS) - 1;

constexpr uint32_t columnMask(int column) {
    uint32_t mask = 0;
    for (int row = 0; row < SIDE; ++row)
        mask |= 1u << (row * SIDE + column);
    return mask;
}
constexpr uint32_t NOT_FIRST_COLUMN = ALL_KEYS & ~columnMask(0);
constexpr uint32_t NOT_LAST_COLUMN = ALL_KEYS & ~columnMask(SIDE - 1);

// Keys bonded to at least one key of `keys` (eight neighbours, no wrap from a row's end to the next).
uint32_t bondedTo(uint32_t keys) {
    const uint32_t left = (keys & NOT_FIRST_COLUMN) >> 1, right = (keys & NOT_LAST_COLUMN) << 1;
    const uint32_t alongRow = keys | left | right;
    return (left | right | (alongRow << SIDE) | (alongRow >> SIDE)) & ALL_KEYS;
}

uint32_t bit(int key) {
    return 1u << key;
}

uint8_t byteAt(const std::string& word, int i) {
    return static_cast<uint8_t>(word[static_cast<std::size_t>(i)]);
}

} // namespace

WordPathSearch::WordPathSearch(const std::vector<std::string>& keyTexts) {
    const int keys = std::min<int>(BoardModel::KEYS, static_cast<int>(keyTexts.size()));
    for (int k = 0; k < keys; ++k) {
        const std::string& text = keyTexts[static_cast<std::size_t>(k)];
        if (text.size() == 1) keysOf_[static_cast<uint8_t>(text[0])] |= bit(k);
    }
}

// States are stored plus one in an open-addressed table (0 marks a free slot), kept under half full.
bool WordPathSearch::isDead(uint64_t state) const {
    if (dead_.empty()) return false;
    const std::size_t mask = dead_.size() - 1;
    for (std::size_t slot = slotOf(state, mask);; slot = (slot + 1) & mask) {
        if (dead_[slot] == state + 1) return true;
        if (dead_[slot] == 0) return false;
    }
}

void WordPathSearch::markDead(uint64_t state) {
    if (2 * (deadCount_ + 1) > dead_.size()) {
        std::vector<uint64_t> old;
        old.swap(dead_);
        dead_.assign(std::max<std::size_t>(64, old.size() * 2), 0);
        deadCount_ = 0;
        for (uint64_t stored : old)
            if (stored != 0) markDead(stored - 1);
    }
    const std::size_t mask = dead_.size() - 1;
    std::size_t slot = slotOf(state, mask);
    while (dead_[slot] != 0) {
        if (dead_[slot] == state + 1) return;
        slot = (slot + 1) & mask;
    }
    dead_[slot] = state + 1;
    ++deadCount_;
}

std::size_t WordPathSearch::slotOf(uint64_t state, std::size_t mask) {
    return static_cast<std::size_t>((state * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

void WordPathSearch::reset() {
    std::fill(dead_.begin(), dead_.end(), 0);
    deadCount_ = 0;
    steps_ = 0;
    gaveUp_ = false;
}

std::vector<int> WordPathSearch::find(const std::string& word) {
    reset();
    std::vector<int> path(word.size(), -1);
    if (word.empty() || !holdsLetters(word)) return path;
    prepare(word);
    uint32_t starts = keysOf_[byteAt(word, 0)];
    while (starts != 0 && !gaveUp_) {
        const int start = std::countr_zero(starts);
        starts &= starts - 1;
        path[0] = start;
        if (step(word, 0, start, bit(start), path)) return path;
        path[0] = -1;
    }
    std::fill(path.begin(), path.end(), -1);
    return path;
}

bool WordPathSearch::extend(const std::string& word, int depth, int currentKey, std::vector<int>& path) {
    reset();
    if (depth >= static_cast<int>(word.size()) - 1) return true;
    if (depth < 0 || currentKey < 0 || currentKey >= BoardModel::KEYS || path.size() < word.size())
        return false;
    if (!holdsLetters(word)) return false;
    prepare(word);
    uint32_t used = 0;
    for (int i = 0; i <= depth; ++i)
        if (path[static_cast<std::size_t>(i)] >= 0 && path[static_cast<std::size_t>(i)] < BoardModel::KEYS)
            used |= bit(path[static_cast<std::size_t>(i)]);
    return step(word, depth, currentKey, used | bit(currentKey), path);
}

// Every letter of the word needs a key of its own: a word with more of a letter than the board shows
// can never be placed.
bool WordPathSearch::holdsLetters(const std::string& word) const {
    int wanted[256] = {};
    for (char c : word)
        ++wanted[static_cast<uint8_t>(c)];
    for (int c = 0; c < 256; ++c)
        if (wanted[c] > std::popcount(keysOf_[c])) return false;
    return true;
}

// Necessary conditions for the rest of the word from `key`, none of which ever cuts a branch that
// could finish:
//  - letter by letter, the keys that could hold it (bonded to a key that could hold the letter before,
//    not yet used) are never none;
//  - the unused keys reachable from `key` through keys of the remaining letters hold each remaining
//    letter as often as the rest of the word needs it.
bool WordPathSearch::canFinish(const std::string& word, int depth, int key, KeyMask used) const {
    KeyMask reach = bit(key);
    for (int i = depth + 1; i < static_cast<int>(word.size()); ++i) {
        reach = bondedTo(reach) & keysOf_[byteAt(word, i)] & ~used;
        if (reach == 0) return false;
    }
    const Suffix& rest = suffixes_[static_cast<std::size_t>(depth) + 1];
    const KeyMask usable = rest.keys & ~used;
    KeyMask region = bit(key), grown = region;
    do {
        region = grown;
        grown = region | (bondedTo(region) & usable);
    } while (grown != region);
    // Keys the rest of the word must take: every key of a letter it needs as often as the region has it.
    KeyMask mandatory = 0;
    for (std::size_t j = 0; j < letters_.size(); ++j) {
        const KeyMask available = region & keysOf_[letters_[j]] & ~used;
        const int have = std::popcount(available);
        if (rest.need[j] > have) return false;
        if (rest.need[j] == have) mandatory |= available;
    }
    // A key the path must take is entered from a bonded key and, unless it is the word's last, left to
    // another: with fewer than two bonded keys open to the path it can only be the last one.
    const KeyMask open = (region & usable) | bit(key);
    const KeyMask lastLetterKeys = keysOf_[byteAt(word, static_cast<int>(word.size()) - 1)];
    bool lastTaken = false;
    while (mandatory != 0) {
        const int m = std::countr_zero(mandatory);
        mandatory &= mandatory - 1;
        const int ways = std::popcount(bondedTo(bit(m)) & open);
        if (ways >= 2) continue;
        if (ways == 0 || lastTaken || (lastLetterKeys & bit(m)) == 0) return false;
        lastTaken = true;
    }
    return true;
}

void WordPathSearch::prepare(const std::string& word) {
    letters_.clear();
    for (char c : word)
        if (std::find(letters_.begin(), letters_.end(), static_cast<uint8_t>(c)) == letters_.end())
            letters_.push_back(static_cast<uint8_t>(c));
    suffixes_.assign(word.size() + 1, Suffix{});
    for (int i = static_cast<int>(word.size()) - 1; i >= 0; --i) {
        Suffix& suffix = suffixes_[static_cast<std::size_t>(i)];
        suffix = suffixes_[static_cast<std::size_t>(i) + 1];
        const uint8_t letter = byteAt(word, i);
        suffix.keys |= keysOf_[letter];
        const auto at = std::find(letters_.begin(), letters_.end(), letter) - letters_.begin();
        ++suffix.need[static_cast<std::size_t>(at)];
    }
}

bool WordPathSearch::step(const std::string& word, int depth, int key, KeyMask used, std::vector<int>& path) {
    if (depth >= static_cast<int>(word.size()) - 1) return true;
    const uint64_t state = (static_cast<uint64_t>(used) << 5) | static_cast<uint64_t>(key);
    if (isDead(state)) return false;
    if (++steps_ > STEP_BUDGET) {
        gaveUp_ = true;
        return false;
    }
    if (!canFinish(word, depth, key, used)) {
        markDead(state);
        return false;
    }
    KeyMask next = bondedTo(bit(key)) & keysOf_[byteAt(word, depth + 1)] & ~used;
    while (next != 0) {
        const int candidate = std::countr_zero(next);
        next &= next - 1;
        path[static_cast<std::size_t>(depth) + 1] = candidate;
        if (step(word, depth + 1, candidate, used | bit(candidate), path)) return true;
        path[static_cast<std::size_t>(depth) + 1] = -1;
        if (gaveUp_) return false;
    }
    markDead(state);
    return false;
}

} // namespace game
