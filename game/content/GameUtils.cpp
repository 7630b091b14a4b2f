/*
 * Holds the adjacency rule of the board, word lookup, JSON writing and the batch that generates a
 * category's levels. Path searches go to WordPathSearch, built afresh for each call over the given
 * key texts. The batch drives MatrixLevelMaker: begin takes the category once, then each level is
 * generated, serialised by levelJSON and written to a file, and the count of files written gives
 * the next stage number and helps set the reuse limit. The first failure ends the batch and leaves
 * the earlier files in place.
 */
#include "game/content/GameUtils.h"

#include "game/content/BoardModel.h"
#include "game/content/MatrixLevelMaker.h"
#include "game/content/WordPathSearch.h"
#include "game/core/AppServices.h"
#include "game/core/VGame.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/Engine.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace game {

namespace {

const char* const TAG = "GameUtils";

std::unique_ptr<GameUtils>& instanceSlot() {
    static std::unique_ptr<GameUtils> instance;
    return instance;
}

// Level batch shape: the first stages have six words, all new to the batch; the rest have nine.
constexpr int FIRST_BATCH_LEVELS = 10;
constexpr int FIRST_BATCH_WORDS = 6;
constexpr int SECOND_BATCH_LEVELS = 15;
constexpr int SECOND_BATCH_WORDS = 9;

} // namespace

// Created on first use. A failed allocation gives null instead of throwing, and since the slot
// stays empty the next call tries again.
GameUtils* GameUtils::getInstance() {
    std::unique_ptr<GameUtils>& instance = instanceSlot();
    if (!instance) instance.reset(new (std::nothrow) GameUtils());
    return instance.get();
}

void GameUtils::destroyInstance() {
    instanceSlot().reset();
}

// Compares rows and columns rather than key numbers, since neighbouring numbers can lie at
// opposite edges: keys 4 and 5 are (row 0, column 4) and (row 1, column 0), four columns apart, so
// not bonded.
bool GameUtils::isBondValid(int a, int b) {
    if (a == b) return false;
    const int rowA = BoardModel::rowOf(a), rowB = BoardModel::rowOf(b);
    if (rowB < rowA - 1 || rowB > rowA + 1) return false;
    const int columnA = BoardModel::columnOf(a), columnB = BoardModel::columnOf(b);
    return columnA - 1 <= columnB && columnB <= columnA + 1;
}

std::vector<int> GameUtils::findKeyIndexesFromMatrix(const std::string& word,
                                                     const std::vector<std::string>& keyTexts) {
    WordPathSearch search(keyTexts);
    std::vector<int> path = search.find(word);
    // Giving up is logged because the caller gets the path alone and cannot tell this case from a
    // word that is truly absent.
    if (search.gaveUp())
        GT_LOGW(TAG, "a word of %zu letters: no path found within %ld steps; read as not on the board",
                word.size(), WordPathSearch::STEP_BUDGET);
    return path;
}

bool GameUtils::findNextKey(const std::string& word, int depth, int currentKey,
                            const std::vector<std::string>& keyTexts, std::vector<int>& path) {
    return WordPathSearch(keyTexts).extend(word, depth, currentKey, path);
}

std::mt19937& GameUtils::shuffleEngine() {
    static std::mt19937 generator; // default seed 5489, never reseeded
    return generator;
}

std::string GameUtils::valueMapToJSONString(const engine::ValueMap& map) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [key, value] : map) {
        using Type = engine::Value::Type;
        // Called only by cases that go on to write a value, so a skipped entry leaves no key
        // without one. The alias is there because a structured binding cannot be captured directly
        // before C++20.
        const auto writeKey = [&writer, &name = key] {
            writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
        };
        switch (value.getType()) {
        case Type::INTEGER:
            writeKey();
            writer.Int(value.asInt());
            break;
        case Type::FLOAT:
        case Type::DOUBLE: {
            // JSON has no NaN or infinity; such an entry is left out rather than breaking the object.
            const double number =
                value.getType() == Type::FLOAT ? static_cast<double>(value.asFloat()) : value.asDouble();
            // Leaves the switch, not the loop, so the remaining entries are still written.
            if (!std::isfinite(number)) break;
            writeKey();
            writer.Double(number);
            break;
        }
        case Type::BOOLEAN:
            writeKey();
            writer.Bool(value.asBool());
            break;
        case Type::STRING: {
            writeKey();
            const std::string text = value.asString();
            writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
            break;
        }
        default:
            break;
        }
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string GameUtils::levelJSON(const std::vector<std::string>& matrix,
                                 const std::vector<std::string>& words) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("matrix");
    writer.StartArray();
    for (const std::string& cell : matrix) {
        // Filled only in the text: the matrix itself keeps its empty cells, so a second call on it
        // draws letters anew and may differ.
        if (cell == MatrixLevelMaker::EMPTY_CELL) {
            const std::string& fill = VGame::RANDOM_LETTERS[engine::randomInt(0, 25)];
            writer.String(fill.data(), static_cast<rapidjson::SizeType>(fill.size()));
        } else {
            writer.String(cell.data(), static_cast<rapidjson::SizeType>(cell.size()));
        }
    }
    writer.EndArray();
    writer.Key("words");
    writer.StartArray();
    for (const std::string& word : words)
        writer.String(word.data(), static_cast<rapidjson::SizeType>(word.size()));
    writer.EndArray();
    writer.Key("noOfWords");
    writer.Int(static_cast<int>(words.size()));
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

LevelBatchResult GameUtils::generateLevelsJSON(const std::string& nameSpace, int reuseLimit, int raiseAfter,
                                               const LevelProgress& progress, int maxAttemptsPerLevel) {
    LevelBatchResult result;
    MatrixLevelMaker* maker = MatrixLevelMaker::getInstance();
    engine::Engine* engine = appEngine();
    if (!maker || !engine) {
        result.message = "no engine or level maker";
        return result;
    }
    // Runs once for the batch and before any generate, not once per level, because the reuse
    // limits count over all levels.
    if (!maker->begin(nameSpace)) {
        result.message = "the word list of \"" + nameSpace + "\" cannot be read";
        GT_LOGE(TAG, "%s", result.message.c_str());
        return result;
    }
    const std::string directory = engine->fileUtils().getWritablePath();

    // Makes and writes one level; false when no generation within the bound succeeds or the write fails.
    const auto makeLevel = [&](int words, int limit) {
        // One past the files already written, so the first is level1.json; a stage number is not
        // used up until its write succeeds.
        const int stage = result.levelsWritten + 1;
        int attempts = 0;
        bool made = false;
        // Tries again with the same word count and limit; a bound of zero or less makes no attempt
        // and fails the stage.
        while (!made && attempts < maxAttemptsPerLevel) {
            ++attempts;
            made = maker->generate(words, limit, false);
        }
        result.attempts += attempts;
        if (!made) {
            result.failedStage = stage;
            result.message = "stage " + std::to_string(stage) + " of \"" + nameSpace + "\": no " +
                             std::to_string(words) + " words could be placed in " + std::to_string(attempts) +
                             " attempts (reuse limit " + std::to_string(limit) + ")";
            GT_LOGE(TAG, "%s", result.message.c_str());
            return false;
        }
        const std::string text = levelJSON(maker->getMatrix(), maker->getWords());
        const std::string path = directory + "level" + std::to_string(stage) + ".json";
        if (!engine->fileUtils().writeStringToFile(text, path)) {
            result.failedStage = stage;
            result.message = "stage " + std::to_string(stage) + ": cannot write " + path;
            GT_LOGE(TAG, "%s", result.message.c_str());
            return false;
        }
        ++result.levelsWritten;
        if (progress) progress(stage, attempts);
        return true;
    };

    for (int i = 0; i < FIRST_BATCH_LEVELS; ++i) {
        if (!makeLevel(FIRST_BATCH_WORDS, 0)) return result;
    }
    for (int i = 0; i < SECOND_BATCH_LEVELS; ++i) {
        // levelsWritten is 10 at the first of these stages. With raiseAfter 12, stages 11 to 13
        // use reuseLimit (10, 11 and 12 written) and stages 14 to 25 allow one more; with
        // raiseAfter under 10 all fifteen do.
        const int limit = result.levelsWritten <= raiseAfter ? reuseLimit : reuseLimit + 1;
        if (!makeLevel(SECOND_BATCH_WORDS, limit)) return result;
    }
    // Reached only with all 25 files written; every earlier return leaves ok false and message
    // set.
    result.ok = true;
    return result;
}

} // namespace game
