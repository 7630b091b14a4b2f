/*
 * Builds the analytics JSON texts through one shared helper; the public functions differ only in
 * the key given to the category name and in whether the stage number follows it. Each call writes
 * into its own buffer, so calls share no state.
 */
#include "game/platform/PuzzlePayload.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace game {

namespace {

std::string categoryAndStage(const char* categoryKey, const std::string& categoryName, int stage,
                             bool withStage) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key(categoryKey);
    // The explicit length keeps a name with an embedded NUL whole.
    writer.String(categoryName.data(), static_cast<rapidjson::SizeType>(categoryName.size()));
    if (withStage) {
        writer.Key("puzzleNumber");
        writer.Int(stage);
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace

std::string puzzlePayloadA(const std::string& categoryName, int stage) {
    return categoryAndStage("puzzleCategory", categoryName, stage, true);
}

std::string puzzlePayloadB(const std::string& categoryName, int stage) {
    return categoryAndStage("categoryName", categoryName, stage, true);
}

std::string categoryCompletedPayload(const std::string& categoryName) {
    // The 0 never reaches the text, because withStage is false.
    return categoryAndStage("categoryName", categoryName, 0, false);
}

} // namespace game
