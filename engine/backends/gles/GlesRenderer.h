#pragma once
// Draws the engine's quads and triangles with OpenGL ES 2.0 (WebGL 1 in the browser, EGL on a phone or
// on Mesa for tests). One shader program serves textured, tinted and solid geometry; vertices are
// batched into one buffer and sent when the texture or the clip changes, or at the end of the frame.
// Textures are premultiplied once on upload and blended with (ONE, ONE_MINUS_SRC_ALPHA), which gives
// the same colours as the SDL renderer's straight-alpha blend while filtering edges without dark fringes.
// With setPartialRedraw(true) (a drawable that keeps its pixels between frames: a pbuffer, or WebGL
// with preserveDrawingBuffer) a frame is recorded first and compared with the last one: only the
// rectangle where the two differ is cleared and drawn again (under a scissor), and an unchanged frame
// touches nothing. Software GL is fill-bound, and a trace changes a few keys a frame.
// The GL context must be current on the calling thread for the renderer's whole life.
#include "engine/runtime/Renderer.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class GlesRenderer : public Renderer {
public:
    GlesRenderer();
    ~GlesRenderer() override;
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;

    // False when the shader program could not be built (logged once); nothing is drawn then.
    bool isReady() const { return program_ != 0; }
    // The drawable's size in pixels; the design area is stretched over it.
    void setOutputSize(int width, int height);
    // Redraw only what changed since the last frame (the drawable must keep its pixels).
    void setPartialRedraw(bool partial) { partialRedraw_ = partial; }
    // The drawable lost its pixels (resized, cleared by someone else): the next frame draws whole.
    void invalidate() { havePrevious_ = false; }

    void beginFrame(const Size& designSize, const Color4B& clearColor) override;
    void endFrame() override;
    TextureId createTexture(int width, int height, const uint8_t* rgba,
                            const std::string& debugName) override;
    void destroyTexture(TextureId id) override;
    void drawQuad(TextureId texture, const Vertex corners[4], const std::string& debugName) override;
    void drawTriangles(TextureId texture, const Vertex* vertices, int count,
                       const std::string& debugName) override;
    void setClip(const Rect* worldRect) override;

    // Reads the drawable as straight RGBA8 (row 0 at the top); call after drawing, before presenting.
    bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba);
    // Draw calls (batches) sent in the last finished frame.
    int drawCallsLastFrame() const { return lastDrawCalls_; }
    // Frames that drew something so far (the front end tells from it whether a tick drew).
    unsigned framesDrawn() const { return framesDrawn_; }
    // Pixels cleared and drawn again by the last frame that drew (all of them without partial redraw).
    long pixelsRedrawnLastFrame() const { return lastRedrawnPixels_; }

private:
    struct GpuVertex {
        float x, y; // design points
        float u, v;
        uint8_t r, g, b, a; // straight alpha
    };
    // Whole pixels, GL's bottom-up window coordinates.
    struct PixelRect {
        int left = 0, bottom = 0, right = 0, top = 0; // right and top exclusive
        bool empty() const { return right <= left || top <= bottom; }
        bool operator==(const PixelRect&) const = default;
    };
    // One recorded call: geometry (vertices [first, first + count) of the frame) or a clip change.
    struct Command {
        bool isClip = false;
        bool hasClip = false; // clip commands: a rectangle, or none
        PixelRect clip;
        TextureId texture = 0;
        uint32_t first = 0, count = 0;
    };
    struct Frame {
        std::vector<Command> commands;
        std::vector<GpuVertex> vertices;
        Color4B clearColor;
        Size designSize;
        int width = 0, height = 0;
    };
    void record(TextureId texture, const Vertex* vertices, const int* order, int count);
    bool sameCommand(const Frame& a, const Command& x, const Frame& b, const Command& y) const;
    PixelRect bounds(const Frame& frame, const Command& command) const;
    PixelRect damage() const;
    void replay(const PixelRect& area);
    void applyScissor(const PixelRect& area, const PixelRect* clip);
    void use(TextureId texture);
    void flush();

    unsigned program_ = 0;
    unsigned buffer_ = 0;
    unsigned whiteTexture_ = 0; // bound for texture 0, so solid colours share the one program
    int maxTextureSide_ = 0;    // GL_MAX_TEXTURE_SIZE, asked once
    int scaleUniform_ = -1;
    std::unordered_map<TextureId, unsigned> textures_;
    TextureId nextId_ = 1;
    TextureId batchTexture_ = 0;
    std::vector<GpuVertex> batch_;
    std::size_t bufferCapacity_ = 0; // vertices the GL buffer holds
    int outputWidth_ = 0, outputHeight_ = 0;
    float scaleX_ = 1, scaleY_ = 1;
    int drawCalls_ = 0, lastDrawCalls_ = 0;
    unsigned framesDrawn_ = 0;
    long lastRedrawnPixels_ = 0;
    bool partialRedraw_ = false;
    bool havePrevious_ = false; // the drawable holds `previous_`
    Frame current_, previous_;
};

} // namespace engine
