#pragma once
// The rules of one puzzle as a plain value: the letters as the board shows them, the words to find and
// which are found, the trace in progress, the hint's path and the countdown's time limits. The play
// scene draws it and routes the finger to it; it holds no engine type, so its rules are tested with
// tables and no scene.
#include "game/content/BoardModel.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace game {

class PuzzleModel {
public:
    static constexpr int STAGE_COUNT = 25;
    // Seconds allowed for stage 1; each later stage has STAGE_TIME_STEP less.
    static constexpr int FIRST_STAGE_TIME = 230;
    static constexpr int STAGE_TIME_STEP = 5;
    static constexpr std::size_t MAX_WORDS = 9;
    // The longest countdown (seconds): a larger remote limit is cut to it, and granted time never takes
    // the countdown past it, so no sum of seconds can overflow.
    static constexpr int MAX_TIME_LEFT = 100 * 60 * 60;
    // Seconds a granted rewarded video adds to the countdown.
    static constexpr int EXTRA_TIME = 30;
    using TimeLimits = std::array<int, STAGE_COUNT>;

    // Trace steps (statusOf).
    static constexpr int EXTEND = 1;
    static constexpr int STEP_BACK = -1;
    static constexpr int IGNORE = 0;

    PuzzleModel();

    // --- time limits ------------------------------------------------------------------------------
    // Decimal integers one after another, one comma skipped after each; stops at the first text that is
    // not an integer. Values beyond an int are clamped.
    static std::vector<int> parseIntegerList(const std::string& text);
    // The remote tuning text ("progressionTimeChange"): its integers replace the limits of stages 1, 2,
    // ... in order; an empty text or one without integers changes nothing. A limit below one second
    // (a clock that never runs) leaves the stage its own, one above MAX_TIME_LEFT is cut to it; each
    // such fault is described in the returned lines, for the caller's log.
    std::vector<std::string> applyTimeLimitText(const std::string& text);
    const TimeLimits& getTimeLimits() const { return timeLimits; }
    // Seconds for `stage`: stages 1..25 their own; stages past the table the last stage's, stages
    // below 1 the first stage's.
    int timeLimitFor(int stage) const;
    // The countdown after a granted rewarded video: EXTRA_TIME more, never past MAX_TIME_LEFT.
    static int addedTime(int timeLeft);

    // --- letters and words ------------------------------------------------------------------------
    // The letters as displayed (after the board's turns); key k is matrix[k / 5][k % 5].
    void setLetters(const LetterMatrix& matrix);
    const std::vector<std::string>& getLetters() const { return letters; }
    // The letter of `key`; "" for a key off the board.
    const std::string& letterAt(int key) const;
    // Adds a word to find, its spaces left out (the word list shows it with them). Returns the word as
    // it is matched; "" when refused: nothing but spaces, or all MAX_WORDS slots taken.
    std::string addWord(const std::string& text);
    const std::vector<std::string>& getWords() const { return words; }
    const std::vector<bool>& getFound() const { return found; }
    bool isFound(int word) const;
    void markFound(int word);
    bool allFound() const;

    // --- the trace --------------------------------------------------------------------------------
    // A new trace from `key`: the path is that key, the selection its letter.
    void startTrace(int key);
    // EXTEND for a key bonded to the trace's end and not on it, STEP_BACK for the key before the end,
    // IGNORE otherwise (the end itself, any other key on the path, a key not bonded, an empty trace).
    int statusOf(int key) const;
    // Applies statusOf(key): extends the path and the selection by the key's letter, or takes the last
    // key and its letter back. Returns the status applied.
    int traceOver(int key);
    // The first word not yet found that the selection spells forwards or backwards (characters, not
    // bytes), or -1.
    int matchingWord() const;
    // Ends the trace: a matching word is marked found and the path is cleared (the selection stays on
    // display); returns its index. -1 when nothing matches, and nothing changes.
    int finishTrace();
    // Drops the path and the selection.
    void clearTrace();
    const std::vector<int>& getPath() const { return path; }
    const std::string& getSelection() const { return selection; }

    // --- the hint ---------------------------------------------------------------------------------
    // The path of `word` over the letters (first placement; all -1 when it is not on the board).
    std::vector<int> pathOf(const std::string& word) const;
    // A path that is not empty and has every key on the board.
    static bool isOnBoard(const std::vector<int>& keys);
    // The hint demonstrates word `word` along `keys` (a path of it on the board): the word counts as
    // found from now on.
    void beginHint(int word, std::vector<int> keys);
    // The demonstration's selection at step `step`: the word's first letter at step 0, then one more
    // letter a step.
    void showHintStep(int step);
    const std::vector<int>& getHintPath() const { return hintPath; }
    int getHintWordIndex() const { return hintWordIndex; }
    const std::string& getHintWord() const { return hintWord; }

private:
    TimeLimits timeLimits{};
    std::vector<std::string> letters;
    std::vector<std::string> words;
    std::vector<bool> found;
    std::vector<int> path;
    std::string selection;
    int hintWordIndex = -1;
    std::string hintWord;
    std::vector<int> hintPath;
};

// The UTF-8 characters of a text (ASCII letters are one byte each).
std::vector<std::string> utf8Characters(const std::string& text);

} // namespace game
