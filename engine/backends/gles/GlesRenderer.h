#pragma once
// Draws the engine's quads and triangles with OpenGL ES 2.0 (WebGL 1 in the browser, EGL on a phone or
// on Mesa for tests). One shader program serves textured, tinted and solid geometry; vertices are
// batched into one buffer and sent when the texture or the clip changes, or at the end of the frame.
// Textures are premultiplied once on upload and blended with (ONE, ONE_MINUS_SRC_ALPHA), which gives
// the same colours as the SDL renderer's straight-alpha blend while filtering edges without dark fringes.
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
    // Frames finished so far (the front end tells from it whether a tick drew).
    unsigned framesDrawn() const { return framesDrawn_; }

private:
    struct GpuVertex {
        float x, y; // design points
        float u, v;
        uint8_t r, g, b, a; // straight alpha
    };
    void use(TextureId texture);
    void push(const Vertex& vertex);
    void flush();

    unsigned program_ = 0;
    unsigned buffer_ = 0;
    unsigned whiteTexture_ = 0; // bound for texture 0, so solid colours share the one program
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
};

} // namespace engine
