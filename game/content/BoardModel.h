#pragma once
// The 5 x 5 board: the letter matrix indexed [row][column] (row 0 at the bottom, column 0 at the left)
// and the key index k = row * 5 + column. The play scene turns a loaded matrix by quarter turns; the
// eight-neighbour bond is symmetric under them, so a word's path survives every turn.
#include <array>
#include <string>
#include <vector>

namespace game {

using LetterMatrix = std::array<std::array<std::string, 5>, 5>;

class BoardModel {
public:
    static constexpr int SIZE = 5;
    static constexpr int KEYS = 25;

    static int keyIndex(int row, int column) { return row * SIZE + column; }
    static int rowOf(int key) { return key / SIZE; }
    static int columnOf(int key) { return key % SIZE; }

    // a takes b's value, b takes c's, c takes d's, d takes a's old value.
    static void cyclic_roll(std::string& a, std::string& b, std::string& c, std::string& d);
    // One quarter turn in place: new[r][c] = old[4 - c][r]; the centre stays.
    static void rotate90(LetterMatrix& matrix);

    // Cells in key-index order (entry k is matrix[k / 5][k % 5]) to a matrix and back. Missing cells
    // read as "".
    static LetterMatrix fromCells(const std::vector<std::string>& cells);
    static std::vector<std::string> toCells(const LetterMatrix& matrix);
};

} // namespace game
