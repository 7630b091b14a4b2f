#include "game/content/WordPlacer.h"

#include "game/content/GameUtils.h"
#include "game/content/WordList.h"

#include <algorithm>

namespace game {

namespace {
constexpr int SIDE = 5;
constexpr int CELLS = 25;

// Each cell's neighbours in the order the search lists them (rows -1, 0, +1, each column -1, 0, +1).
struct Neighbours {
    std::array<int8_t, 8> cells{};
    int count = 0;
};
constexpr std::array<Neighbours, CELLS> makeNeighbours() {
    std::array<Neighbours, CELLS> table{};
    for (int cell = 0; cell < CELLS; ++cell) {
        const int row = cell / SIDE, column = cell % SIDE;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const int r = row + dr, c = column + dc;
                if ((dr == 0 && dc == 0) || r < 0 || r >= SIDE || c < 0 || c >= SIDE) continue;
                table[cell].cells[table[cell].count++] = static_cast<int8_t>(r * SIDE + c);
            }
    }
    return table;
}
constexpr std::array<Neighbours, CELLS> NEIGHBOURS = makeNeighbours();
} // namespace

void WordPlacer::clear() {
    matrix_.assign(CELLS, EMPTY_CELL);
    cells_.fill(EMPTY_CELL[0]);
    held_.fill(0);
    held_[static_cast<unsigned char>(EMPTY_CELL[0])] = CELLS;
    inPath_.fill(0);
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

    const char first = letters[0];
    std::array<int, CELLS> candidates{};
    std::size_t candidateCount = 0;
    for (int k = 0; k < CELLS; ++k) {
        if (cells_[k] == EMPTY_CELL[0] || cells_[k] == first) candidates[candidateCount++] = k;
    }
    if (candidateCount == 0) return false;

    wordText_ = word;
    letters_ = letters;
    letterCount_ = static_cast<int64_t>(letters_.size());
    GameUtils::shuffle(candidates.data(), candidateCount, GameUtils::shuffleEngine());
    for (std::size_t c = 0; c < candidateCount; ++c) {
        const int start = candidates[c];
        path_.assign(static_cast<std::size_t>(letterCount_), 0);
        inPath_.fill(0);
        inPath_[0] = static_cast<uint8_t>(letterCount_);
        setPathEntry(0, start);
        if (tryPlotWordFromIndex(start / SIDE, start % SIDE, 1)) {
            for (int64_t j = 0; j < letterCount_; ++j) {
                matrix_[path_[j]] = std::string(1, letters_[j]);
                --held_[static_cast<unsigned char>(cells_[path_[j]])];
                cells_[path_[j]] = letters_[j];
                ++held_[static_cast<unsigned char>(letters_[j])];
            }
            placedWords_.push_back(wordText_);
            return true;
        }
    }
    return false;
}

bool WordPlacer::enoughRoom(const std::string& letters) const {
    // Cells counted by their one character; the empty cell's is EMPTY_CELL[0].
    const unsigned char emptyMark = static_cast<unsigned char>(EMPTY_CELL[0]);
    const int empty = held_[emptyMark];
    int fromEmpty = 0;
    int needed[256] = {};
    for (unsigned char c : letters) {
        if (c == emptyMark) {
            ++fromEmpty; // the empty cell's own character is never held as a letter
            continue;
        }
        if (++needed[c] > held_[c]) ++fromEmpty;
    }
    return fromEmpty <= empty;
}

bool WordPlacer::tryPlotWordFromIndex(int row, int column, int pos) {
    if (pos >= letterCount_) return true;
    const char wanted = letters_[static_cast<std::size_t>(pos)];
    std::array<int, 8> neighbours{};
    std::size_t count = 0;
    if (row >= 0 && row < SIDE && column >= 0 && column < SIDE) {
        const Neighbours& around = NEIGHBOURS[static_cast<std::size_t>(row * SIDE + column)];
        for (int i = 0; i < around.count; ++i) {
            const int n = around.cells[static_cast<std::size_t>(i)];
            if (inPath_[static_cast<std::size_t>(n)] == 0) neighbours[count++] = n;
        }
    } else {
        // A start off the matrix (only a direct caller gives one): its neighbours that lie on it.
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const int n = (dr == 0 && dc == 0) ? -1 : getValidPosition(row + dr, column + dc);
                if (n != -1) neighbours[count++] = n;
            }
    }
    GameUtils::shuffle(neighbours.data(), count, GameUtils::shuffleEngine());
    for (std::size_t i = 0; i < count; ++i) {
        const int n = neighbours[i];
        if (cells_[n] != wanted && cells_[n] != EMPTY_CELL[0]) continue;
        setPathEntry(static_cast<std::size_t>(pos), n);
        if (tryPlotWordFromIndex(n / SIDE, n % SIDE, pos + 1)) return true;
    }
    return false;
}

int WordPlacer::getValidPosition(int row, int column) const {
    if (row < 0 || row >= SIDE || column < 0 || column >= SIDE) return -1;
    const int index = row * SIDE + column;
    if (inPath_[index] != 0) return -1;
    return index;
}

void WordPlacer::setPathEntry(std::size_t pos, int32_t cell) {
    --inPath_[path_[pos]];
    path_[pos] = cell;
    ++inPath_[cell];
}

} // namespace game
