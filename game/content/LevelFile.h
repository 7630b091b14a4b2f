#pragma once
// One stage's level file, data/NAMESPACE/levelN.json: {"matrix": [25 one-letter strings in key-index
// order], "words": [...], "noOfWords": n}. Readers take "matrix" and "words" in any member order.
//
// Malformed input is refused piece by piece (each refusal named in `faults`):
//  - "matrix" missing, not an array, not exactly 25 elements, or with a non-string element: no matrix,
//    and then no words either (words are only taken with a valid matrix);
//  - "words" missing or not an array: the matrix alone; a non-string element of "words" is left out and
//    the others kept; words past the play scene's nine slots are left out.
#include <string>
#include <vector>

namespace game {

struct LevelFile {
    std::vector<std::string> matrix; // 25 cells or empty
    std::vector<std::string> words;  // spaces kept, in file order
    int noOfWords = -1;              // the "noOfWords" member, -1 when absent or not an integer
    std::vector<std::string> faults;
    bool readable = false; // the file was found and is valid JSON

    static constexpr int CELLS = 25;
    static constexpr std::size_t MAX_WORDS = 9;

    bool hasMatrix() const { return matrix.size() == CELLS; }

    // "data/NAMESPACE/levelN.json"
    static std::string pathFor(const std::string& nameSpace, int stage);
    static LevelFile parse(const std::string& text);
    // Reads the stage's file through the engine's file lookup; logs one line per fault.
    static LevelFile load(const std::string& nameSpace, int stage);
};

} // namespace game
