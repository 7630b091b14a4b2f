/*
 * Builds a word puzzle by repeated random trial and writes it out as level JSON. generate shuffles
 * a copy of the word list and feeds it to plotWord until nine words are placed or both queues run
 * dry, starting over on a cleared board when it falls short. The board and the placed words live
 * in the placer, which getJSON reads afterwards, so generate has to succeed first for a full text.
 * One shared instance carries this state between calls.
 */
#include "game/content/MatrixGenerator.h"

#include "game/content/GameUtils.h"
#include "game/content/WordList.h"
#include "game/core/VGame.h"

#include "engine/base/Random.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <new>

namespace game {

namespace {

std::unique_ptr<MatrixGenerator>& instanceSlot() {
    static std::unique_ptr<MatrixGenerator> instance;
    return instance;
}

// Blank-letter puzzles: between one and three wanted, at most this many index draws to find them.
constexpr int MAX_PUZZLE_DRAWS = 100;
constexpr std::size_t MIN_PUZZLE_LENGTH = 4;

void writeString(rapidjson::Writer<rapidjson::StringBuffer>& writer, const std::string& text) {
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

} // namespace

MatrixGenerator* MatrixGenerator::getInstance() {
    std::unique_ptr<MatrixGenerator>& instance = instanceSlot();
    // The private constructor rules out make_unique. If the allocation fails, the slot stays
    // empty, the caller gets null and the next call tries again.
    if (!instance) instance.reset(new (std::nothrow) MatrixGenerator());
    return instance.get();
}

void MatrixGenerator::destoryInstance() {
    // Pointers handed out earlier dangle after this; the next getInstance starts with a fresh
    // object.
    instanceSlot().reset();
}

bool MatrixGenerator::generate(const std::string& nameSpace) {
    WordList list = WordList::load(nameSpace);
    if (!list.readable) return false;

    attemptCount = 0;
    while (attemptCount < MAX_ATTEMPTS) {
        // A copy, because the attempt moves words out of its queue and the next attempt needs the
        // whole list again.
        std::vector<std::string> shuffled = list.words;
        GameUtils::shuffle(shuffled);
        std::deque<std::string> work(shuffled.begin(), shuffled.end());
        deferredWords.clear();
        clear();
        ++attemptCount;
        int placed = 0;
        while (placed < WORDS_PER_PUZZLE) {
            if (work.empty()) {
                // Words placed since the first try have changed the board, so a deferred word may
                // fit now. One that fails again is dropped for this attempt.
                while (placed < WORDS_PER_PUZZLE && !deferredWords.empty()) {
                    std::string word = std::move(deferredWords.front());
                    deferredWords.erase(deferredWords.begin());
                    if (plotWord(word)) ++placed;
                }
                // Either nine words are placed or both queues are empty, so the attempt is over.
                break;
            }
            std::string word = std::move(work.front());
            work.pop_front();
            if (plotWord(word)) {
                ++placed;
            } else {
                deferredWords.push_back(std::move(word));
            }
        }
        if (placer.placedWords().size() > WORDS_PER_PUZZLE - 1) return true;
    }
    return false;
}

std::string MatrixGenerator::getJSON() const {
    const std::vector<std::string>& matrix = placer.matrix();
    const std::vector<std::string>& words = placer.placedWords();

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("matrix");
    writer.StartArray();
    for (const std::string& cell : matrix) {
        // Fill letters are drawn on each call and not stored in the placer, so two texts of the
        // same puzzle can differ.
        writeString(writer, cell == EMPTY_CELL ? VGame::RANDOM_LETTERS[engine::randomInt(0, 25)] : cell);
    }
    writer.EndArray();

    // Blank-letter puzzles, in the order chosen.
    std::vector<std::pair<int, std::string>> puzzles;
    const int wanted = engine::randomInt(1, 3);
    // The draw limit ends the search when too few words qualify: with only three-letter words
    // placed, all 100 draws miss and "_" is written as an empty array.
    for (int draw = 0; draw < MAX_PUZZLE_DRAWS && static_cast<int>(puzzles.size()) < wanted; ++draw) {
        const int b = engine::randomInt(0, WORDS_PER_PUZZLE - 1);
        // Draws past the placed words (a puzzle left incomplete) are skipped like any other miss.
        if (b >= static_cast<int>(words.size())) continue;
        if (std::any_of(puzzles.begin(), puzzles.end(), [b](const auto& p) { return p.first == b; }))
            continue;
        const std::string& word = words[b];
        if (word.size() < MIN_PUZZLE_LENGTH || word.find(' ') != std::string::npos) continue;
        std::string blanked = word;
        const int length = static_cast<int>(word.size());
        if (length < 6) {
            blanked[engine::randomInt(1, length - 2)] = '_';
        } else {
            // The first and last letters stay visible and the two blanks are never neighbours. For
            // six letters half is 3 and p is 1 or 2: p = 1 lets q be 3 or 4, while p = 2 leaves
            // only 4.
            const int half = length / 2;
            const int p = engine::randomInt(1, half - 1);
            const int q = engine::randomInt(p == half - 1 ? half + 1 : half, length - 2);
            blanked[p] = '_';
            blanked[q] = '_';
        }
        puzzles.emplace_back(b, std::move(blanked));
    }

    writer.Key("words");
    writer.StartArray();
    for (const std::string& word : words)
        writeString(writer, word);
    writer.EndArray();

    writer.Key("_");
    writer.StartArray();
    for (const auto& [pos, blanked] : puzzles) {
        writer.StartObject();
        writer.Key("pos");
        // The word's index in the "words" array written above, which keeps the same order as the
        // list the draws index.
        writer.Int(pos);
        writer.Key("word");
        writeString(writer, blanked);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace game
