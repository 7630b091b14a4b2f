/*
 * Checks puzzle content and gathers what is wrong as lines of text instead of stopping at the
 * first fault. check() reads the category list, then for each distinct category its word list and
 * its level files, and passes each text it could read to checkWordList or checkLevel. These append
 * to the same fault vector, so the report keeps the order in which files were visited. A file that
 * cannot be read becomes a fault itself, and the walk goes on; only an unreadable category list
 * ends it, since there is then nothing to walk.
 */
#include "ContentChecker.h"

#include "game/content/CategoryList.h"
#include "game/content/ContentFile.h"
#include "game/content/GameUtils.h"
#include "game/content/LevelFile.h"
#include "game/content/WordList.h"

#include <algorithm>
#include <set>

namespace levelmaker {

namespace {

void addFault(std::vector<std::string>& faults, const std::string& path, const std::string& what) {
    faults.push_back(path + ": " + what);
}

// Compares against the ASCII range, so lower case, an empty cell and an accented letter of several
// bytes are refused whatever the locale.
bool isOneLetter(const std::string& cell) {
    return cell.size() == 1 && cell[0] >= 'A' && cell[0] <= 'Z';
}

} // namespace

// The namespace becomes part of file paths. With '.' and '/' refused, a name such as "../x" cannot
// lead out of the data folder. The empty name needs its own test because all_of is true for an
// empty range.
bool ContentChecker::isSafeNamespace(const std::string& nameSpace) {
    if (nameSpace.empty()) return false;
    return std::all_of(nameSpace.begin(), nameSpace.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

void ContentChecker::checkWordList(const std::string& path, const std::string& text,
                                   std::vector<std::string>& faults) {
    game::WordList list = game::WordList::parse(text);
    for (const std::string& fault : list.faults)
        addFault(faults, path, fault);
    // Without a readable list the count below would only add a second, misleading fault about too
    // few words.
    if (!list.readable) return;
    std::set<std::string> distinct;
    for (std::size_t i = 0; i < list.words.size(); ++i) {
        const std::string& word = list.words[i];
        const std::string fault = game::WordList::checkWord(word);
        if (!fault.empty()) addFault(faults, path, "word \"" + word + "\": " + fault);
        // Repeats collapse in the set: 70 words of which 15 are repeats count as 55 and fall short
        // of 60. A word that failed its own check is still counted, so one bad word is not
        // reported twice.
        distinct.insert(word);
    }
    if (static_cast<int>(distinct.size()) < MIN_DISTINCT_WORDS) {
        addFault(faults, path,
                 "only " + std::to_string(distinct.size()) + " distinct words; stages 1 to 10 need " +
                     std::to_string(MIN_DISTINCT_WORDS));
    }
}

void ContentChecker::checkLevel(const std::string& path, int stage, const std::string& text,
                                std::vector<std::string>& faults) {
    game::LevelFile level = game::LevelFile::parse(text);
    for (const std::string& fault : level.faults)
        addFault(faults, path, fault);
    // The remaining checks are made against the matrix, so without one only the parser's faults
    // are reported.
    if (!level.hasMatrix()) return;

    // Every bad cell gets its own line with its index, so one run shows them all.
    for (std::size_t k = 0; k < level.matrix.size(); ++k) {
        if (!isOneLetter(level.matrix[k])) {
            addFault(faults, path,
                     "\"matrix\" entry " + std::to_string(k) + " \"" + level.matrix[k] +
                         "\" is not one letter A to Z");
        }
    }
    const int expected = wordsForStage(stage);
    if (static_cast<int>(level.words.size()) != expected) {
        addFault(faults, path,
                 std::to_string(level.words.size()) + " words; stage " + std::to_string(stage) + " needs " +
                     std::to_string(expected));
    }
    // A negative count marks a value that could not be used, so it is reported on its own and not
    // compared with the number of words.
    if (level.noOfWords < 0) {
        addFault(faults, path, "\"noOfWords\" missing or not an integer");
    } else if (level.noOfWords != static_cast<int>(level.words.size())) {
        addFault(faults, path,
                 "\"noOfWords\" is " + std::to_string(level.noOfWords) + " but \"words\" holds " +
                     std::to_string(level.words.size()));
    }
    for (const std::string& word : level.words) {
        const std::string fault = game::WordList::checkWord(word);
        if (!fault.empty()) {
            addFault(faults, path, "word \"" + word + "\": " + fault);
            // A malformed word is not traced as well; it would bring a second fault with the same
            // cause.
            continue;
        }
        const std::vector<int> keys =
            game::GameUtils::findKeyIndexesFromMatrix(game::WordList::lettersOf(word), level.matrix);
        // A -1 among the keys means that some letter found no cell on the matrix, so a single one
        // is enough to fail the word.
        if (std::find(keys.begin(), keys.end(), -1) != keys.end()) {
            addFault(faults, path, "word \"" + word + "\" cannot be traced on the matrix");
        }
    }
}

CheckReport ContentChecker::check(const std::function<void(const std::string&)>& progress) {
    CheckReport report;
    std::string text, error;
    const std::string listPath = game::CategoryList::PATH;
    if (!game::readContentFile(listPath, text, error)) {
        addFault(report.faults, listPath, error);
        return report;
    }
    game::CategoryList list = game::CategoryList::parse(text);
    for (const std::string& fault : list.faults)
        addFault(report.faults, listPath, fault);
    // Reported only when the parser had no complaint; otherwise its faults already explain the
    // empty list.
    if (list.entries.empty() && list.faults.empty()) addFault(report.faults, listPath, "no entries");

    std::set<std::string> seen;
    for (const game::CategoryEntry& entry : list.entries) {
        if (!entry.isCategory()) continue;
        if (!isSafeNamespace(entry.nameSpace)) {
            addFault(report.faults, listPath,
                     "namespace \"" + entry.nameSpace + "\" is not a plain folder name");
            continue;
        }
        // A namespace listed twice shares one folder, so its files are checked and counted only
        // the first time.
        if (!seen.insert(entry.nameSpace).second) continue;
        // Counted before any file is read, whereas word lists and levels count only when their
        // file could be read. A gap between the totals therefore points to missing files.
        ++report.categories;
        if (progress) progress(entry.nameSpace);

        const std::string wordsPath = game::WordList::pathFor(entry.nameSpace);
        if (game::readContentFile(wordsPath, text, error)) {
            ++report.wordLists;
            checkWordList(wordsPath, text, report.faults);
        } else {
            addFault(report.faults, wordsPath, error);
        }
        for (int stage = 1; stage <= STAGES; ++stage) {
            const std::string levelPath = game::LevelFile::pathFor(entry.nameSpace, stage);
            if (!game::readContentFile(levelPath, text, error)) {
                addFault(report.faults, levelPath, error);
                continue;
            }
            ++report.levels;
            checkLevel(levelPath, stage, text, report.faults);
        }
    }
    return report;
}

} // namespace levelmaker
