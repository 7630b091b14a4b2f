#pragma once
// Reading a content file whole through the engine's file lookup (relative "data/..." names).
#include <string>

namespace game {

// The file's text in `text`; false (and `error` says why) when there is no engine, no such file or the
// file is larger than MAX_CONTENT_BYTES.
bool readContentFile(const std::string& relativePath, std::string& text, std::string& error);

} // namespace game
