#pragma once
// What a node draws into during one frame's visit: the renderer, the clip stack and frame statistics.
#include "engine/base/Rect.h"

#include <vector>

namespace engine {

class Renderer;
class Texture;

class DrawContext {
public:
    explicit DrawContext(Renderer& renderer) : renderer_(renderer) {}

    Renderer& renderer() { return renderer_; }
    // Makes sure the texture has a backend handle (uploads it on first use, then frees the decoded pixels).
    void bindTexture(Texture& texture);

    // Clip rectangles in world (design) points; nested clips intersect.
    void pushClip(const Rect& worldRect);
    void popClip();
    const Rect* currentClip() const { return clips_.empty() ? nullptr : &clips_.back(); }

    int drawCalls = 0;
    int nodesVisited = 0;

private:
    Renderer& renderer_;
    std::vector<Rect> clips_;
};

} // namespace engine
