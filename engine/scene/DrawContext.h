#pragma once
// What a node draws into during one frame's visit: the frame's draw list, the clip stack and frame
// statistics. Nodes draw through renderer(), which records into the draw list; the engine then hands
// the list to the backend (whole, or only the part that changed since the last frame).
#include "engine/base/Color.h"
#include "engine/base/Rect.h"
#include "engine/scene/Renderer.h"

#include <string>
#include <vector>

namespace engine {

class Texture;

// One recorded draw (a quad or triangles) or a clip change, in world design points.
struct DrawOp {
    enum class Kind : uint8_t { Quad, Triangles, Clip, NoClip };
    Kind kind = Kind::Quad;
    TextureId texture = 0;
    uint32_t firstVertex = 0; // into DrawList::vertices
    uint32_t vertexCount = 0; // 4 for a quad
    Rect bounds;              // the vertices' bounds, or the clip rectangle
    bool clipped = false;     // a clip rectangle was active (draws)
    Rect clip;                // that rectangle
    bool opaque = false;      // an upright rectangle of one opaque solid colour: hides what is under it
    std::string name;         // the texture's path, "" for solid colours
};

// Everything one frame drew, in order: what the engine hands to the backend, and what it compares with
// the last frame to find the area that changed.
struct DrawList {
    static constexpr std::size_t NO_OVERLAY = static_cast<std::size_t>(-1);

    Size designSize;
    Color4B clearColor;
    std::vector<DrawOp> ops;
    std::vector<Vertex> vertices;
    // The first op of an overlay (see Node::setOverlayRoot), or NO_OVERLAY; no clip is active there.
    std::size_t overlayStart = NO_OVERLAY;
    // Whether an overlay root was visited, showing anything or not (the screen can show an overlay).
    bool hasOverlayRoot = false;

    void clear(const Size& size, const Color4B& clear);
    const Vertex* verticesOf(const DrawOp& op) const { return vertices.data() + op.firstVertex; }
    // The world area where `next` differs from `previous` (empty when the two draw the same picture);
    // false when no area says it (another design size or clear colour, or a clip that changed).
    static bool changedArea(const DrawList& previous, const DrawList& next, Rect& area);
    // Sends the list to a renderer: only what meets `area` when given (the renderer's clip stays within
    // it), and without the draws that a later opaque rectangle hides when `cullHidden` is set; ops before
    // `firstOp` are left out. Returns the number of draws sent.
    int replay(Renderer& renderer, const Rect* area, bool cullHidden, std::size_t firstOp = 0) const;
    // Makes this list the ops before `end` of `from` (with their vertices).
    void assignPrefix(const DrawList& from, std::size_t end);
};

class DrawContext {
public:
    // Records into `list`; textures are created in `target`.
    DrawContext(Renderer& target, DrawList& list);

    // What nodes draw with: records into the draw list (texture creation goes to the backend).
    Renderer& renderer() { return recorder_; }
    // Makes sure the texture has a backend handle (uploads it on first use, then frees the decoded pixels).
    void bindTexture(Texture& texture);

    // Clip rectangles in world (design) points; nested clips intersect.
    // Marks where an overlay begins: the first mark of the frame counts, and none while a clip is active.
    void markOverlayStart();
    // Notes that an overlay root is on screen, whether it shows anything or not.
    void noteOverlayRoot();

    void pushClip(const Rect& worldRect);
    void popClip();
    const Rect* currentClip() const { return clips_.empty() ? nullptr : &clips_.back(); }

    int drawCalls = 0;
    int nodesVisited = 0;

private:
    class Recorder : public Renderer {
    public:
        Recorder(DrawContext& context) : context_(context) {}
        void beginFrame(const Size&, const Color4B&) override {}
        void endFrame() override {}
        TextureId createTexture(int width, int height, const uint8_t* rgba,
                                const std::string& debugName) override;
        TextureId createWhiteAlphaTexture(int width, int height, const uint8_t* alpha,
                                          const std::string& debugName) override;
        void destroyTexture(TextureId id) override;
        void drawQuad(TextureId texture, const Vertex corners[4], const std::string& debugName) override;
        void drawTriangles(TextureId texture, const Vertex* vertices, int count,
                           const std::string& debugName) override;
        void setClip(const Rect* worldRect) override;

    private:
        DrawOp& add(DrawOp::Kind kind, TextureId texture, const Vertex* vertices, int count,
                    const std::string& name);
        DrawContext& context_;
    };

    Renderer& target_;
    DrawList& list_;
    Recorder recorder_{*this};
    std::vector<Rect> clips_;
};

} // namespace engine
