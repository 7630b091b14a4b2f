#pragma once
// The pictures of the category folders, and decoding them ahead of the screens that show them (the
// splash starts it for the board and the statistics; neither scene depends on the other for it).
#include <string>

namespace game {

// "data/<namespace>/icon.png": the category's tile on the board.
std::string categoryIconPath(const std::string& categoryNamespace);
// Starts decoding every tile's icon of the category list (and the statistics' category pictures) on
// the running engine's worker threads, so building the board finds them ready. Nothing without an engine.
void preloadCategoryPictures();

} // namespace game
