#pragma once
// What a backend draws with. Coordinates are world design points (origin bottom-left, y up); the
// backend maps the design area onto its pixels (stretch to fill). Colours are straight alpha.
#include "engine/base/Color.h"
#include "engine/base/Rect.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Vertex {
    Vec2 position; // world design points
    Vec2 uv;       // 0..1, v = 0 at the top of the image
    Color4B color; // modulates the texel
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Design-area size in points and the clear colour of the frame.
    virtual void beginFrame(const Size& designSize, const Color4B& clearColor) = 0;
    virtual void endFrame() = 0;

    // Uploads straight RGBA8 pixels (row 0 at the top); returns a non-zero handle.
    virtual TextureId createTexture(int width, int height, const uint8_t* rgba,
                                    const std::string& debugName) = 0;
    virtual void destroyTexture(TextureId id) = 0;
    // Uploads a white image by its alpha alone (one byte a pixel, row 0 at the top): it draws exactly as
    // createTexture of the RGBA pixels (255, 255, 255, alpha). The default expands it to those.
    virtual TextureId createWhiteAlphaTexture(int width, int height, const uint8_t* alpha,
                                              const std::string& debugName);

    // A textured, colour-modulated quad; corners in order bottom-left, bottom-right, top-right, top-left.
    // texture 0 draws the vertex colours alone (solid rectangles).
    virtual void drawQuad(TextureId texture, const Vertex corners[4], const std::string& debugName) = 0;
    // Triangles (3 vertices each), for the progress ring.
    virtual void drawTriangles(TextureId texture, const Vertex* vertices, int count,
                               const std::string& debugName) = 0;

    // Clipping in world design points; nullptr clears it.
    virtual void setClip(const Rect* worldRect) = 0;

    // --- optional -----------------------------------------------------------------------------------
    // Whether the last frame's pixels stay in the target after endFrame(), so that a frame may repaint
    // only the area that changed (beginPartialFrame).
    virtual bool keepsLastFrame() const { return false; }
    // Starts a frame that repaints only `worldArea` (design points): clears that area and clips every
    // draw to it. Only called when keepsLastFrame(); the default starts a whole frame.
    virtual void beginPartialFrame(const Size& designSize, const Color4B& clearColor, const Rect& worldArea) {
        (void)worldArea;
        beginFrame(designSize, clearColor);
    }
    // Whether the engine should leave out draws that a later opaque rectangle hides completely (a backend
    // that records every draw for inspection says no).
    virtual bool skipsHiddenDraws() const { return false; }

    // Large pictures go up in bands of rows over several frames, so that no frame pays for a whole one:
    // a texture made without its pixels, then filled band by band (straight RGBA8, or with `channels`
    // 1 the alpha of a white picture as for createWhiteAlphaTexture), and drawn only once complete.
    // createEmptyTexture returns 0 when the backend cannot (the default): the picture then goes up
    // whole through createTexture.
    virtual TextureId createEmptyTexture(int width, int height, int channels, const std::string& debugName) {
        (void)width;
        (void)height;
        (void)channels;
        (void)debugName;
        return 0;
    }
    // Writes rows [firstRow, firstRow + rows) of a texture from createEmptyTexture; `pixels` points at
    // the first of them, `channels` bytes a pixel, rows packed.
    virtual void updateTextureRows(TextureId id, int firstRow, int rows, const uint8_t* pixels) {
        (void)id;
        (void)firstRow;
        (void)rows;
        (void)pixels;
    }

    // Off-screen pictures: a texture the size of the frame's own target (in pixels) that draws can go
    // into and that can then be copied onto a frame pixel for pixel. 0 when the backend has none.
    virtual TextureId createTargetTexture(const std::string& debugName) {
        (void)debugName;
        return 0;
    }
    // Sends the draws up to endTarget() into `target`: the whole of it cleared to `clearColor`, or, with
    // `worldArea`, only that area (cleared, every draw clipped to it) while the rest keeps its pixels. A
    // target whose size no longer matches the frame's is made again at the new size.
    virtual void beginTarget(TextureId target, const Size& designSize, const Color4B& clearColor,
                             const Rect* worldArea) {
        (void)target;
        (void)designSize;
        (void)clearColor;
        (void)worldArea;
    }
    virtual void endTarget() {}
    // Copies a target's pixels onto the frame as they are (no blending, no filtering), within the clip.
    virtual void drawTarget(TextureId target) { (void)target; }
};

inline TextureId Renderer::createWhiteAlphaTexture(int width, int height, const uint8_t* alpha,
                                                   const std::string& debugName) {
    if (width <= 0 || height <= 0 || !alpha) return createTexture(width, height, nullptr, debugName);
    std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
    for (std::size_t i = 0; i < rgba.size() / 4; ++i)
        rgba[i * 4 + 3] = alpha[i];
    return createTexture(width, height, rgba.data(), debugName);
}

} // namespace engine
