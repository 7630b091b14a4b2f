#pragma once
// A category's word list, data/NAMESPACE/words.json: a JSON array of strings, each one word or phrase.
// Elements that are not strings, or hold no letter at all, are left out (and named in `faults`); the
// other strings are kept in file order exactly as written.
#include <string>
#include <vector>

namespace game {

struct WordList {
    std::vector<std::string> words;
    std::vector<std::string> faults;
    // False when the file is missing, too big or not valid JSON (then `words` is empty).
    bool readable = false;

    // Far more than any category needs; elements past this are left out.
    static constexpr std::size_t MAX_WORDS = 10000;
    // The board has 25 cells, so no word may have more letters.
    static constexpr std::size_t MAX_LETTERS = 25;

    // "data/NAMESPACE/words.json"
    static std::string pathFor(const std::string& nameSpace);
    // Text that parses but is not an array reads as a readable, empty list.
    static WordList parse(const std::string& text);
    // Reads the category's list through the engine's file lookup; logs one line per fault.
    static WordList load(const std::string& nameSpace);

    // The player-facing rule for a listed word: upper-case A to Z, words separated by single spaces,
    // no leading or trailing space, 1 to 25 letters. Returns "" when `word` follows it, else why not.
    static std::string checkWord(const std::string& word);
    // `word` with every space removed: the letters as they stand on the board.
    static std::string lettersOf(const std::string& word);
};

} // namespace game
