/*
 * Turns the 5 x 5 board and converts it between matrix and flat key order, working on the caller's
 * data with no state kept.
 */
#include "game/content/BoardModel.h"

#include <utility>

namespace game {

// The four arguments must be distinct strings, since each is moved from before it is refilled.
void BoardModel::cyclic_roll(std::string& a, std::string& b, std::string& c, std::string& d) {
    std::string oldA = std::move(a);
    a = std::move(b);
    b = std::move(c);
    c = std::move(d);
    d = std::move(oldA);
}

// Six rings of four cells cover all but m[2][2]. For r = 0, c = 1 the new value is old[3][0].
void BoardModel::rotate90(LetterMatrix& m) {
    cyclic_roll(m[0][0], m[4][0], m[4][4], m[0][4]);
    cyclic_roll(m[0][1], m[3][0], m[4][3], m[1][4]);
    cyclic_roll(m[0][2], m[2][0], m[4][2], m[2][4]);
    cyclic_roll(m[1][0], m[4][1], m[3][4], m[0][3]);
    cyclic_roll(m[1][1], m[3][1], m[3][3], m[1][3]);
    cyclic_roll(m[1][2], m[2][1], m[3][2], m[2][3]);
}

// Entries past the 25th are ignored.
LetterMatrix BoardModel::fromCells(const std::vector<std::string>& cells) {
    LetterMatrix matrix;
    for (int k = 0; k < KEYS && k < static_cast<int>(cells.size()); ++k) {
        matrix[rowOf(k)][columnOf(k)] = cells[k];
    }
    return matrix;
}

std::vector<std::string> BoardModel::toCells(const LetterMatrix& matrix) {
    std::vector<std::string> cells;
    cells.reserve(KEYS);
    for (int k = 0; k < KEYS; ++k)
        cells.push_back(matrix[rowOf(k)][columnOf(k)]);
    return cells;
}

} // namespace game
