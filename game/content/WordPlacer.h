#pragma once
// The word placement shared by MatrixGenerator and MatrixLevelMaker: a depth-first walk over the
// 5 x 5 matrix, eight neighbours per step, start cells and neighbours tried in shuffled order (the
// process-wide shuffle generator). A word may start on, or pass through, a cell that already holds the
// letter it needs there, so placed words can share cells.
//
// Kept as it is played: the used-cell test looks at every entry of `path`, including those beyond the
// letter being placed (the initial 0s and cells left by abandoned branches). So the top-left cell
// (key 0) only ever holds a first letter, and an abandoned deeper cell stays blocked until that
// position is chosen anew. Every path found is still made of distinct neighbouring cells.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

class WordPlacer {
public:
    // What an empty cell holds.
    static constexpr const char* EMPTY_CELL = "_";

    // The matrix becomes 25 empty cells; placed words and the path are emptied.
    void clear();
    // Places `word` (its spaces dropped) on one path, or leaves the matrix as it was.
    bool plotWord(const std::string& word);
    // Extends the path from (row, column) with the letter at `pos` and those after it.
    bool tryPlotWordFromIndex(int row, int column, int pos);
    // Whether the matrix has a cell for every letter: empty, or holding that letter (a necessary
    // condition for plotWord, cheap to test).
    bool enoughRoom(const std::string& letters) const;
    // row * 5 + column when both lie in 0..4 and the index is nowhere in the path, else -1.
    int getValidPosition(int row, int column) const;

    const std::vector<std::string>& matrix() const { return matrix_; }
    const std::vector<std::string>& placedWords() const { return placedWords_; }

private:
    // path_[pos] = cell, keeping inPath_ (how often each cell appears anywhere in path_) in step.
    void setPathEntry(std::size_t pos, int32_t cell);

    std::vector<std::string> placedWords_;
    std::vector<std::string> matrix_;
    std::array<char, 25> cells_{};    // matrix_ as one character per cell, for the search
    std::array<uint8_t, 256> held_{}; // cells holding each character (the empty cell's included)
    std::vector<int32_t> path_;
    std::array<uint8_t, 25> inPath_{};
    int64_t letterCount_ = 0;
    std::string letters_;
    std::string wordText_;
};

} // namespace game
