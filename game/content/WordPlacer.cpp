#include "game/content/WordPlacer.h"

#include "game/content/GameUtils.h"
#include "game/content/WordList.h"

#include <algorithm>

namespace game {

namespace {
constexpr int SIDE = 5;
constexpr int CELLS = 25;
} // namespace

void WordPlacer::clear() {
    matrix_.assign(CELLS, EMPTY_CELL);
    placedWords_.clear();
    path_.clear();
    letterCount_ = 0;
    letters_.clear();
    wordText_.clear();
}

bool WordPlacer::plotWord(const std::string& word) {
    if (matrix_.size() != CELLS) clear();
    const std::string letters = WordList::lettersOf(word);
    // A word without letters has nothing to place (the lists as read hold none).
    if (letters.empty()) return false;

    // Each letter needs a cell of its own that is empty or holds that letter. Most words tried on a
    // nearly full matrix fail this count, and then need no search (lists of long words try thousands).
    if (!enoughRoom(letters)) return false;

    const std::string first(1, letters[0]);
    std::vector<int> candidates;
    for (int k = 0; k < CELLS; ++k) {
        if (matrix_[k] == EMPTY_CELL || matrix_[k] == first) candidates.push_back(k);
    }
    if (candidates.empty()) return false;

    wordText_ = word;
    letters_ = letters;
    letterCount_ = static_cast<int64_t>(letters_.size());
    GameUtils::shuffle(candidates);
    for (int start : candidates) {
        path_.assign(static_cast<std::size_t>(letterCount_), 0);
        path_[0] = start;
        if (tryPlotWordFromIndex(start / SIDE, start % SIDE, 1)) {
            for (int64_t j = 0; j < letterCount_; ++j)
                matrix_[path_[j]] = std::string(1, letters_[j]);
            placedWords_.push_back(wordText_);
            return true;
        }
    }
    return false;
}

bool WordPlacer::enoughRoom(const std::string& letters) const {
    // Cells counted by their one character; the empty cell's is EMPTY_CELL[0].
    int empty = 0;
    int held[256] = {};
    for (const std::string& cell : matrix_) {
        if (cell.size() != 1) continue;
        const unsigned char c = static_cast<unsigned char>(cell[0]);
        if (c == static_cast<unsigned char>(EMPTY_CELL[0]))
            ++empty;
        else
            ++held[c];
    }
    int fromEmpty = 0;
    int needed[256] = {};
    for (unsigned char c : letters)
        if (++needed[c] > held[c]) ++fromEmpty;
    return fromEmpty <= empty;
}

bool WordPlacer::tryPlotWordFromIndex(int row, int column, int pos) {
    if (pos >= letterCount_) return true;
    const std::string wanted(1, letters_[pos]);
    std::vector<int> neighbours;
    neighbours.reserve(8);
    for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
            if (dr == 0 && dc == 0) continue;
            int n = getValidPosition(row + dr, column + dc);
            if (n != -1) neighbours.push_back(n);
        }
    }
    GameUtils::shuffle(neighbours);
    for (int n : neighbours) {
        if (matrix_[n] != wanted && matrix_[n] != EMPTY_CELL) continue;
        path_[pos] = n;
        if (tryPlotWordFromIndex(n / SIDE, n % SIDE, pos + 1)) return true;
    }
    return false;
}

int WordPlacer::getValidPosition(int row, int column) const {
    if (row < 0 || row >= SIDE || column < 0 || column >= SIDE) return -1;
    const int index = row * SIDE + column;
    if (std::find(path_.begin(), path_.end(), index) != path_.end()) return -1;
    return index;
}

} // namespace game
