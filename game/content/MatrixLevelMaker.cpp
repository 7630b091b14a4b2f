/*
 * Makes a series of matrices from one word list while counting how often each word has been used.
 * begin loads the list and resets the counts, and has to succeed before generate can place words.
 * Each generate call then clears the board, walks the list at most once and records its words only
 * on full success. usedWords and useCounts are updated together and have to stay in step.
 */
#include "game/content/MatrixLevelMaker.h"

#include "game/content/GameUtils.h"
#include "game/content/WordList.h"

#include <algorithm>
#include <memory>
#include <new>

namespace game {

namespace {
std::unique_ptr<MatrixLevelMaker>& instanceSlot() {
    static std::unique_ptr<MatrixLevelMaker> instance;
    return instance;
}
} // namespace

MatrixLevelMaker* MatrixLevelMaker::getInstance() {
    std::unique_ptr<MatrixLevelMaker>& instance = instanceSlot();
    if (!instance) instance.reset(new (std::nothrow) MatrixLevelMaker());
    return instance.get();
}

void MatrixLevelMaker::destoryInstance() {
    instanceSlot().reset();
}

bool MatrixLevelMaker::begin(const std::string& nameSpace) {
    WordList list = WordList::load(nameSpace);
    if (!list.readable) return false;
    usedWords.clear();
    useCounts.clear();
    clear();
    wordList = std::move(list.words);
    std::sort(wordList.begin(), wordList.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return true;
}

bool MatrixLevelMaker::generate(int count, int reuseLimit, bool keepOrder) {
    clear();
    if (keepOrder) {
        reuseLimit = 0;
    } else {
        GameUtils::shuffle(wordList);
    }
    // Comes after the clear, so a count of zero or less succeeds with an empty matrix.
    if (count <= 0) return true;
    if (wordList.empty()) return false;

    int placed = 0;
    for (const std::string& word : wordList) {
        const std::vector<std::string>& onMatrix = placer.placedWords();
        // The use counts rise only after a full matrix, so a word listed twice has to be caught
        // here.
        if (std::find(onMatrix.begin(), onMatrix.end(), word) != onMatrix.end()) continue;
        const auto uses = useCounts.find(word);
        // With limit 0 a word counted once is skipped (1 > 0), while an unused word has no entry
        // and passes.
        if (uses != useCounts.end() && uses->second > reuseLimit) continue;
        if (plotWord(word)) ++placed;
        if (placed == count) break;
    }
    if (placed < count) return false;
    const std::vector<std::string>& onMatrix = placer.placedWords();
    usedWords.insert(usedWords.end(), onMatrix.begin(), onMatrix.end());
    for (const std::string& word : onMatrix)
        ++useCounts[word];
    return true;
}

} // namespace game
