/*
 * Looks a file up through the running engine, reads it whole and reports success only if it is
 * within the size limit.
 */
#include "game/content/ContentFile.h"

#include "game/content/JsonText.h"

#include "engine/runtime/Engine.h"
#include "game/core/AppServices.h"

namespace game {

bool readContentFile(const std::string& relativePath, std::string& text, std::string& error) {
    text.clear();
    engine::Engine* engine = appEngine();
    if (!engine) {
        error = "no engine to read files with";
        return false;
    }
    const engine::FileUtils& files = engine->fileUtils();
    // Looked up first so that a missing file gets its own error, while an empty one succeeds with
    // empty text.
    if (files.fullPathForFilename(relativePath).empty()) {
        error = "file not found";
        return false;
    }
    text = files.getStringFromFile(relativePath);
    if (text.size() > MAX_CONTENT_BYTES) {
        text.clear();
        error = "file larger than " + std::to_string(MAX_CONTENT_BYTES) + " bytes";
        return false;
    }
    return true;
}

} // namespace game
