#pragma once
// A content tool: one puzzle of nine words from a category's word list, on a 5 x 5 matrix, plus a few
// blank-letter puzzles. Up to 501 attempts, each with a fresh shuffle of the list; a word that fails is
// tried once more after the rest of the list has had its first try. No scene calls it during play.
#include "game/content/WordPlacer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class MatrixGenerator {
public:
    static constexpr const char* EMPTY_CELL = WordPlacer::EMPTY_CELL;
    static constexpr int WORDS_PER_PUZZLE = 9;
    static constexpr int MAX_ATTEMPTS = 501;

    static MatrixGenerator* getInstance();
    static void destoryInstance();

    // Builds a puzzle from data/NAMESPACE/words.json; true when nine words are placed. False when the
    // list cannot be read (then nothing changes) or no attempt places nine words (then the state holds
    // the last attempt).
    bool generate(const std::string& nameSpace);

    void clear() { placer.clear(); }
    bool plotWord(const std::string& word) { return placer.plotWord(word); }
    bool tryPlotWordFromIndex(int row, int column, int pos) {
        return placer.tryPlotWordFromIndex(row, column, pos);
    }
    int getValidPosition(int row, int column) const { return placer.getValidPosition(row, column); }
    std::vector<std::string> getMatrix() const { return placer.matrix(); }
    std::vector<std::string> getWords() const { return placer.placedWords(); }
    int getAttemptCount() const { return attemptCount; }

    // The level JSON of the current puzzle: "matrix" with fill letters for empty cells, "words", and "_"
    // with up to three blank-letter copies of placed words (4 letters or more, no space). Only the
    // placed words are ever indexed, so a partial puzzle yields a partial (but well-formed) text.
    std::string getJSON() const;

    virtual ~MatrixGenerator() = default;

private:
    MatrixGenerator() = default;

    std::vector<std::string> deferredWords;
    WordPlacer placer; // placedWords, matrix, path, letterCount, letters, wordText
    int32_t attemptCount = 0;
};

} // namespace game
