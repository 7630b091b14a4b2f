/*
 * Holds the rules and state of a word-search stage and draws nothing: per-stage time limits, board
 * letters, the words with their found flags, the trace in progress and the hint. A trace begins
 * with startTrace, grows or shrinks through traceOver, and is judged by finishTrace, which
 * compares the collected letters with the words still open. The key path and the selected text are
 * changed together while tracing, and the word list and found flags share one index. The hint
 * writes into the same selection text as a trace.
 */
#include "game/play/PuzzleModel.h"

#include "game/content/GameUtils.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace game {

namespace {

std::string withoutSpaces(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
        if (ch != ' ') out.push_back(ch);
    return out;
}

// Reverses whole UTF-8 characters, since reversing bytes would break any letter longer than one
// byte.
std::string reversedCharacters(const std::string& text) {
    std::vector<std::string> chars = utf8Characters(text);
    std::string out;
    out.reserve(text.size());
    for (auto it = chars.rbegin(); it != chars.rend(); ++it)
        out += *it;
    return out;
}

} // namespace

// Splits by lead byte alone: "aé" is three bytes and gives two items. A stray continuation byte
// becomes an item of its own.
std::vector<std::string> utf8Characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        // A sequence cut off at the end of the text yields just the bytes that remain.
        length = std::min(length, text.size() - i);
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

PuzzleModel::PuzzleModel() : letters(BoardModel::KEYS) {
    for (int i = 0; i < STAGE_COUNT; ++i)
        timeLimits[i] = FIRST_STAGE_TIME - STAGE_TIME_STEP * i;
}

// --- time limits ---------------------------------------------------------------------------------------

std::vector<int> PuzzleModel::parseIntegerList(const std::string& text) {
    std::vector<int> values;
    const char* p = text.c_str();
    while (*p) {
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        // No digits were read, so parsing stops here and keeps what it has: "120,,90" gives only
        // 120.
        if (end == p) break;
        values.push_back(static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX)));
        p = end;
        if (*p == ',') ++p;
    }
    return values;
}

// The position in the list selects the stage, and stages beyond a short list keep their limits.
// Returns one message for each value refused or cut.
std::vector<std::string> PuzzleModel::applyTimeLimitText(const std::string& text) {
    std::vector<std::string> faults;
    if (text.empty()) return faults;
    const std::vector<int> values = parseIntegerList(text);
    const std::size_t count = std::min<std::size_t>(values.size(), STAGE_COUNT);
    char line[128];
    for (std::size_t i = 0; i < count; ++i) {
        if (values[i] < 1) {
            std::snprintf(line, sizeof line,
                          "time limit %d for stage %zu is not a limit; the stage keeps %d s", values[i],
                          i + 1, timeLimits[i]);
            faults.emplace_back(line);
            continue;
        }
        if (values[i] > MAX_TIME_LEFT) {
            std::snprintf(line, sizeof line, "time limit %d for stage %zu is cut to %d s", values[i], i + 1,
                          MAX_TIME_LEFT);
            faults.emplace_back(line);
        }
        timeLimits[i] = std::min(values[i], MAX_TIME_LEFT);
    }
    return faults;
}

// Capping before adding keeps the result within MAX_TIME_LEFT. If the cap were 600 and the extra
// 60, 570 would become 540 + 60 = 600.
int PuzzleModel::addedTime(int timeLeft) {
    return std::min(timeLeft, MAX_TIME_LEFT - EXTRA_TIME) + EXTRA_TIME;
}

// A stage below 1 gets the first limit, and one past the end gets the last.
int PuzzleModel::timeLimitFor(int stage) const {
    if (stage >= 1 && stage <= STAGE_COUNT) return timeLimits[stage - 1];
    return stage > STAGE_COUNT ? timeLimits[STAGE_COUNT - 1] : timeLimits[0];
}

// --- letters and words ---------------------------------------------------------------------------------

void PuzzleModel::setLetters(const LetterMatrix& matrix) {
    letters = BoardModel::toCells(matrix);
}

// Returns a reference, so an invalid key needs a static empty string that outlives the call.
const std::string& PuzzleModel::letterAt(int key) const {
    static const std::string none;
    return key >= 0 && key < static_cast<int>(letters.size()) ? letters[key] : none;
}

// Returns the word as stored, or an empty string when it is blank or the list is full. Duplicates
// are accepted as separate entries.
std::string PuzzleModel::addWord(const std::string& text) {
    std::string compact = withoutSpaces(text);
    if (compact.empty() || words.size() >= MAX_WORDS) return {};
    words.push_back(compact);
    found.push_back(false);
    return compact;
}

bool PuzzleModel::isFound(int word) const {
    return word >= 0 && word < static_cast<int>(found.size()) && found[word];
}

void PuzzleModel::markFound(int word) {
    if (word >= 0 && word < static_cast<int>(found.size())) found[word] = true;
}

// Also true when there are no words at all.
bool PuzzleModel::allFound() const {
    return std::find(found.begin(), found.end(), false) == found.end();
}

// --- the trace -----------------------------------------------------------------------------------------

void PuzzleModel::startTrace(int key) {
    path.assign(1, key);
    selection = letterAt(key);
}

int PuzzleModel::statusOf(int key) const {
    if (path.empty()) return IGNORE;
    if (key == path.back()) return IGNORE;
    // On path 3, 4, 5, key 4 steps back, while key 3 is ignored because only the key before the
    // last can undo.
    if (std::find(path.begin(), path.end(), key) != path.end())
        return (path.size() >= 2 && key == path[path.size() - 2]) ? STEP_BACK : IGNORE;
    return GameUtils::isBondValid(path.back(), key) ? EXTEND : IGNORE;
}

int PuzzleModel::traceOver(int key) {
    const int status = statusOf(key);
    if (status == EXTEND) {
        path.push_back(key);
        selection += letterAt(key);
    } else if (status == STEP_BACK) {
        const int last = path.back();
        path.pop_back();
        // The letter that key added (one character for ordinary content).
        const std::size_t length = std::min(letterAt(last).size(), selection.size());
        selection.erase(selection.size() - length);
    }
    return status;
}

// A word matches traced in either direction. Found words are skipped, so a duplicate entry must be
// traced again.
int PuzzleModel::matchingWord() const {
    if (selection.empty()) return -1;
    const std::string reversed = reversedCharacters(selection);
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (found[i]) continue;
        if (words[i] == selection || words[i] == reversed) return static_cast<int>(i);
    }
    return -1;
}

// A match clears the path but leaves the selection text in place; a miss changes nothing, so the
// caller must still call clearTrace.
int PuzzleModel::finishTrace() {
    const int match = matchingWord();
    if (match < 0) return -1;
    found[match] = true;
    path.clear();
    return match;
}

void PuzzleModel::clearTrace() {
    path.clear();
    selection.clear();
}

// --- the hint ------------------------------------------------------------------------------------------

std::vector<int> PuzzleModel::pathOf(const std::string& word) const {
    return GameUtils::findKeyIndexesFromMatrix(word, letters);
}

bool PuzzleModel::isOnBoard(const std::vector<int>& keys) {
    return !keys.empty() &&
           std::all_of(keys.begin(), keys.end(), [](int key) { return key >= 0 && key < BoardModel::KEYS; });
}

// The word counts as found from the start of the hint, before any step is shown.
void PuzzleModel::beginHint(int word, std::vector<int> keys) {
    hintWordIndex = word;
    hintWord = word >= 0 && word < static_cast<int>(words.size()) ? words[word] : std::string();
    hintPath = std::move(keys);
    markFound(word);
}

// Steps must run in order from 0, which restarts the text: "CAT" shows "C", "CA", "CAT", and step
// 3 adds nothing.
void PuzzleModel::showHintStep(int step) {
    if (step <= 0)
        selection = hintWord.substr(0, 1);
    else if (static_cast<std::size_t>(step) < hintWord.size())
        selection += hintWord.substr(static_cast<std::size_t>(step), 1);
}

} // namespace game
