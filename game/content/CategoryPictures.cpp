#include "game/content/CategoryPictures.h"

#include "engine/runtime/Engine.h"
#include "game/content/CategoryList.h"
#include "game/core/AppServices.h"

#include <vector>

namespace game {

std::string categoryIconPath(const std::string& categoryNamespace) {
    return "data/" + categoryNamespace + "/icon.png";
}

void preloadCategoryPictures() {
    engine::Engine* running = appEngine();
    if (!running) return;
    std::vector<std::string> icons;
    for (const CategoryEntry& entry : CategoryList::load().entries) {
        icons.push_back(categoryIconPath(entry.nameSpace));
        // The statistics screen's pictures of the categories too (small; the screen is one tap away).
        if (entry.isCategory()) icons.push_back("data/" + entry.nameSpace + "/stat_unsel.png");
    }
    running->textureCache().addImagesAsync(icons);
}

} // namespace game
