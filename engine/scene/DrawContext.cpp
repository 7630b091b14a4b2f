#include "engine/scene/DrawContext.h"

#include "engine/runtime/Renderer.h"
#include "engine/scene/Texture.h"

#include <algorithm>

namespace engine {

void DrawContext::bindTexture(Texture& texture) {
    if (texture.getId() != 0) return;
    texture.setId(renderer_.createTexture(texture.getPixelsWide(), texture.getPixelsHigh(),
                                          texture.getPixels().data(), texture.getPath()));
    // The backend keeps its own copy: holding the decoded image twice would double texture memory.
    if (texture.getId() != 0) texture.releasePixels();
}

void DrawContext::pushClip(const Rect& worldRect) {
    Rect clip = worldRect;
    if (!clips_.empty()) {
        const Rect& outer = clips_.back();
        const float minX = std::max(clip.getMinX(), outer.getMinX());
        const float minY = std::max(clip.getMinY(), outer.getMinY());
        const float maxX = std::min(clip.getMaxX(), outer.getMaxX());
        const float maxY = std::min(clip.getMaxY(), outer.getMaxY());
        clip = Rect(minX, minY, std::max(0.0f, maxX - minX), std::max(0.0f, maxY - minY));
    }
    clips_.push_back(clip);
    renderer_.setClip(&clips_.back());
}

void DrawContext::popClip() {
    if (clips_.empty()) return;
    clips_.pop_back();
    renderer_.setClip(clips_.empty() ? nullptr : &clips_.back());
}

} // namespace engine
