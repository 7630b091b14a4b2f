#pragma once
// A content tool: loads a category's word list once, then builds one matrix per call with the caller's
// number of words, remembering every word placed since the list was loaded so that a word comes back
// only as often as the caller allows. Placement is the same as MatrixGenerator's (WordPlacer).
#include "game/content/WordPlacer.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace game {

class MatrixLevelMaker {
public:
    static constexpr const char* EMPTY_CELL = WordPlacer::EMPTY_CELL;

    static MatrixLevelMaker* getInstance();
    static void destoryInstance();

    // Loads "data/NAMESPACE/words.json", sorted longest first, and forgets the used words. False when
    // the list cannot be read; then nothing changes.
    bool begin(const std::string& nameSpace);
    // One matrix of `count` words, each different from the others on it and placed at most `reuseLimit`
    // times since begin. keepOrder tries the list longest first and admits only unused words (limit 0);
    // otherwise the list is shuffled first. True when exactly `count` words were placed (they are then
    // added to the used words); false leaves the partial matrix and the used words as they were.
    bool generate(int count, int reuseLimit, bool keepOrder);

    void clear() { placer.clear(); }
    bool plotWord(const std::string& word) { return placer.plotWord(word); }
    bool tryPlotWordFromIndex(int row, int column, int pos) {
        return placer.tryPlotWordFromIndex(row, column, pos);
    }
    int getValidPosition(int row, int column) const { return placer.getValidPosition(row, column); }
    std::vector<std::string> getMatrix() const { return placer.matrix(); }
    std::vector<std::string> getWords() const { return placer.placedWords(); }
    const std::vector<std::string>& getWordList() const { return wordList; }
    const std::vector<std::string>& getUsedWords() const { return usedWords; }

    virtual ~MatrixLevelMaker() = default;

private:
    MatrixLevelMaker() = default;

    std::vector<std::string> wordList;
    std::vector<std::string> usedWords;
    // How often each word of usedWords occurs: generate() asks for every word of every attempt.
    std::unordered_map<std::string, int> useCounts;
    WordPlacer placer; // placedWords, matrix, path, letterCount, letters, wordText
};

} // namespace game
