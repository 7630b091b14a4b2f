/*
 * Turns a stage's JSON text into a LevelFile that carries both the usable parts and a list of what
 * was wrong. load builds the path, reads the file and hands the text to parse, which itself
 * neither touches files nor logs; load then logs the faults. There is no separate error return, so
 * the outcome has to be read from readable, hasMatrix() and faults.
 */
#include "game/content/LevelFile.h"

#include "game/content/ContentFile.h"
#include "game/content/JsonText.h"

#include "engine/base/Log.h"

namespace game {

namespace {
const char* const TAG = "LevelFile";
} // namespace

std::string LevelFile::pathFor(const std::string& nameSpace, int stage) {
    return "data/" + nameSpace + "/level" + std::to_string(stage) + ".json";
}

LevelFile LevelFile::parse(const std::string& text) {
    LevelFile level;
    rapidjson::Document doc;
    std::string error;
    if (!parseJsonText(text, doc, &error)) {
        level.faults.push_back(error);
        return level;
    }
    // Set before the shape checks, so valid JSON of the wrong shape counts as readable and is told
    // from a missing file by this flag.
    level.readable = true;
    if (!doc.IsObject()) {
        level.faults.push_back("the root is not an object");
        return level;
    }

    auto matrixIt = doc.FindMember("matrix");
    if (matrixIt == doc.MemberEnd()) {
        level.faults.push_back("\"matrix\" missing");
        return level;
    }
    const rapidjson::Value& matrix = matrixIt->value;
    if (!matrix.IsArray()) {
        level.faults.push_back("\"matrix\" is not an array");
        return level;
    }
    if (matrix.Size() != CELLS) {
        level.faults.push_back("\"matrix\" has " + std::to_string(matrix.Size()) + " entries, not " +
                               std::to_string(CELLS));
        return level;
    }
    std::vector<std::string> cells;
    cells.reserve(CELLS);
    for (rapidjson::SizeType i = 0; i < matrix.Size(); ++i) {
        if (!matrix[i].IsString()) {
            level.faults.push_back("\"matrix\" entry " + std::to_string(i) + " is not a string");
            return level;
        }
        cells.emplace_back(matrix[i].GetString(), matrix[i].GetStringLength());
    }
    // Taken only once all 25 entries have passed: a bad entry 20 leaves the matrix empty instead
    // of holding the 20 cells before it.
    level.matrix = std::move(cells);

    auto countIt = doc.FindMember("noOfWords");
    // Read before "words" is judged, so the count survives a fault there. rapidjson does not treat
    // 9.0 as an integer, so such a value leaves -1. The number is not compared with the words
    // kept.
    if (countIt != doc.MemberEnd() && countIt->value.IsInt()) level.noOfWords = countIt->value.GetInt();

    auto wordsIt = doc.FindMember("words");
    if (wordsIt == doc.MemberEnd()) {
        level.faults.push_back("\"words\" missing");
        return level;
    }
    if (!wordsIt->value.IsArray()) {
        level.faults.push_back("\"words\" is not an array");
        return level;
    }
    rapidjson::SizeType index = 0;
    for (const rapidjson::Value& word : wordsIt->value.GetArray()) {
        // The index moves on for skipped elements too, so a fault names the element's position in
        // the file.
        const std::string where = "\"words\" entry " + std::to_string(index++);
        if (!word.IsString()) {
            level.faults.push_back(where + " is not a string");
            continue;
        }
        // Counts kept words only and comes after the type check: with nine strings, a number and a
        // tenth string, the number gets its own fault and the tenth string ends the loop.
        if (level.words.size() >= MAX_WORDS) {
            level.faults.push_back("more than " + std::to_string(MAX_WORDS) + " words; the rest left out");
            break;
        }
        level.words.emplace_back(word.GetString(), word.GetStringLength());
    }
    return level;
}

LevelFile LevelFile::load(const std::string& nameSpace, int stage) {
    const std::string path = pathFor(nameSpace, stage);
    std::string text, error;
    if (!readContentFile(path, text, error)) {
        GT_LOGW(TAG, "%s: %s", path.c_str(), error.c_str());
        LevelFile level;
        level.faults.push_back(error);
        return level;
    }
    LevelFile level = parse(text);
    for (const std::string& fault : level.faults)
        GT_LOGW(TAG, "%s: %s", path.c_str(), fault.c_str());
    return level;
}

} // namespace game
