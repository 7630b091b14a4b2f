/*
 * Reads a category's word list leniently and offers a separate, stricter check for a single word.
 * load fetches the file and logs the faults, parse turns the text into words and faults, and parse
 * uses lettersOf to reject strings made only of spaces. parse does not call checkWord, so a loaded
 * word can still break that rule, for instance by being lower-case.
 */
#include "game/content/WordList.h"

#include "game/content/ContentFile.h"
#include "game/content/JsonText.h"

#include "engine/base/Log.h"

namespace game {

namespace {
const char* const TAG = "WordList";
} // namespace

std::string WordList::pathFor(const std::string& nameSpace) {
    return "data/" + nameSpace + "/words.json";
}

std::string WordList::lettersOf(const std::string& word) {
    std::string letters;
    letters.reserve(word.size());
    for (char c : word) {
        if (c != ' ') letters += c;
    }
    return letters;
}

std::string WordList::checkWord(const std::string& word) {
    if (word.empty()) return "empty";
    if (word.front() == ' ' || word.back() == ' ') return "leading or trailing space";
    std::size_t letters = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c == ' ') {
            // i is at least 1 here, because a leading space has already been refused above.
            if (word[i - 1] == ' ') return "double space";
        } else if (c < 'A' || c > 'Z') {
            // The bytes of a UTF-8 accented letter fall outside A to Z whether char is signed or
            // not, so such a word ends here.
            return "character other than A to Z or a space";
        } else {
            ++letters;
        }
    }
    // Spaces are not counted: a phrase of 25 letters and two spaces is 27 bytes long and still
    // passes.
    if (letters > MAX_LETTERS) return "more than " + std::to_string(MAX_LETTERS) + " letters";
    return {};
}

WordList WordList::parse(const std::string& text) {
    WordList list;
    rapidjson::Document doc;
    std::string error;
    if (!parseJsonText(text, doc, &error)) {
        list.faults.push_back(error);
        return list;
    }
    list.readable = true;
    if (!doc.IsArray()) {
        list.faults.push_back("the root is not an array");
        return list;
    }
    rapidjson::SizeType index = 0;
    for (const rapidjson::Value& element : doc.GetArray()) {
        const std::string where = "element " + std::to_string(index++) + ": ";
        // Compares kept words only, so rejected elements use up none of the limit. A list that
        // ends with its 10000th kept word brings no fault.
        if (list.words.size() >= MAX_WORDS) {
            list.faults.push_back("more than " + std::to_string(MAX_WORDS) + " words; the rest left out");
            break;
        }
        if (!element.IsString()) {
            list.faults.push_back(where + "not a string");
            continue;
        }
        // Passing the length keeps a word whole even when the JSON holds an escaped NUL character.
        std::string word(element.GetString(), element.GetStringLength());
        // A word without letters cannot be placed (it would have no first cell).
        if (lettersOf(word).empty()) {
            list.faults.push_back(where + "no letters");
            continue;
        }
        list.words.push_back(std::move(word));
    }
    return list;
}

WordList WordList::load(const std::string& nameSpace) {
    const std::string path = pathFor(nameSpace);
    std::string text, error;
    if (!readContentFile(path, text, error)) {
        GT_LOGW(TAG, "%s: %s", path.c_str(), error.c_str());
        WordList list;
        list.faults.push_back(error);
        return list;
    }
    WordList list = parse(text);
    for (const std::string& fault : list.faults)
        GT_LOGW(TAG, "%s: %s", path.c_str(), fault.c_str());
    return list;
}

} // namespace game
