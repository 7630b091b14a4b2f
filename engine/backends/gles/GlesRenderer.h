#pragma once
// Draws the engine's quads and triangles with OpenGL ES 2.0 (WebGL 1 in the browser, EGL on a phone or
// on Mesa for tests). One shader program serves textured, tinted and solid geometry; vertices are
// batched into one buffer and sent when the texture or the clip changes, or at the end of the frame.
// Textures are premultiplied once on upload and blended with (ONE, ONE_MINUS_SRC_ALPHA), which gives
// the same colours as the SDL renderer's straight-alpha blend while filtering edges without dark fringes.
// With setPartialRedraw(true) (a drawable that keeps its pixels between frames: a pbuffer, or WebGL
// with preserveDrawingBuffer) a frame is recorded first and compared with the last one: only the
// rectangles where the two differ (a few, apart) are cleared and drawn again (under a scissor), and an
// unchanged frame touches nothing. Software GL is fill-bound, and a trace changes a few keys a frame.
// The GL context must be current on the calling thread for the renderer's whole life. A context that
// can be lost (WebGL) keeps a copy of every texture's pixels (setKeepPixels), or asks for those of
// unchanging files again (setPixelSource), so that after contextLost() and contextRestored()
// everything is made again under the same handles.
#include "engine/scene/Renderer.h"

#include <cstdint>
#include <functional>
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
    // Off-screen pictures for the engine (off by default: Mesa rasterises a rotated, filtered texture into
    // a framebuffer object up to one level apart from the drawable, so a kept picture is not always the
    // same pixels as drawing the scene again). The browser turns them on: there a fill-bound GPU gains
    // more from copying the scene under a menu once than it loses to that level.
    void setTargetsEnabled(bool enabled) { targetsEnabled_ = enabled; }
    // Keep each texture's pixels after upload, for contextRestored(). Set before the first texture.
    void setKeepPixels(bool keep) { keepPixels_ = keep; }
    // Gives back the straight RGBA pixels of a texture by its debug name (the file it was decoded from),
    // exactly width x height of them; false when it cannot.
    using PixelSource =
        std::function<bool(const std::string& name, int width, int height, std::vector<uint8_t>& rgba)>;
    // Textures whose name `canGiveBack` accepts are not copied: contextRestored() asks `source` for
    // their pixels again (files that stay as they are, such as packed assets).
    void setPixelSource(std::function<bool(const std::string& name)> canGiveBack, PixelSource source) {
        canGiveBack_ = std::move(canGiveBack);
        source_ = std::move(source);
    }
    // The GL context and every object in it are gone: nothing is drawn, textures created meanwhile
    // are kept for later.
    void contextLost();
    // A new context is current: the program, the buffer and every kept texture are made again and the
    // next frame draws whole. False (logged) when the program cannot be built.
    bool contextRestored();
    bool isContextLost() const { return lost_; }
    // Bytes of pixels kept for a restore.
    std::size_t keptPixelBytes() const;

    void beginFrame(const Size& designSize, const Color4B& clearColor) override;
    void endFrame() override;
    TextureId createTexture(int width, int height, const uint8_t* rgba,
                            const std::string& debugName) override;
    // Kept as a two-channel texture (luminance and alpha, both the alpha): half the bytes of RGBA.
    TextureId createWhiteAlphaTexture(int width, int height, const uint8_t* alpha,
                                      const std::string& debugName) override;
    void destroyTexture(TextureId id) override;
    void drawQuad(TextureId texture, const Vertex corners[4], const std::string& debugName) override;
    void drawTriangles(TextureId texture, const Vertex* vertices, int count,
                       const std::string& debugName) override;
    void setClip(const Rect* worldRect) override;
    // Off-screen pictures: a texture with its framebuffer, the size of the drawable.
    TextureId createTargetTexture(const std::string& debugName) override;
    void beginTarget(TextureId target, const Size& designSize, const Color4B& clearColor,
                     const Rect* worldArea) override;
    void endTarget() override;
    void drawTarget(TextureId target) override;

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
        unsigned version = 0; // a target's copy: which drawing of the target it shows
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
    // The areas where this frame differs from the last (none when equal), apart from one another.
    std::vector<PixelRect> damage() const;
    static void mergeAreas(std::vector<PixelRect>& areas);
    void replay(const PixelRect& area);
    void applyScissor(const PixelRect& area, const PixelRect* clip);
    void use(TextureId texture);
    void flush();
    PixelRect pixelRect(const Rect& worldRect) const;
    // A target: its framebuffer, size and how often it was drawn into.
    struct Target {
        unsigned framebuffer = 0;
        int width = 0, height = 0;
        unsigned version = 0;
    };
    bool makeTarget(unsigned& texture, Target& target);
    // The program, the vertex buffer and the white texture; false when the program does not build.
    bool createDeviceObjects();
    // A texture from straight RGBA pixels (channels 4) or a white image's alpha (channels 1), kept for a
    // restore as setKeepPixels asks.
    TextureId create(int width, int height, const uint8_t* pixels, int channels,
                     const std::string& debugName);
    // Uploads straight RGBA pixels (channels 4) or a white image's alpha (channels 1) as a GL texture; 0
    // (logged) when GL refuses it.
    unsigned upload(int width, int height, const uint8_t* pixels, int channels, const std::string& debugName);
    // The texture, or 0 (logged, and deleted) in a debug build when GL reported an error making it.
    unsigned checked(unsigned texture, int width, int height, const std::string& debugName);
    struct KeptPixels {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba; // straight alpha, row 0 at the top; empty when the source has them
        std::string debugName;
        int channels = 4; // 1: `rgba` holds a white image's alpha
    };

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
    bool keepPixels_ = false;
    bool lost_ = false;
    std::unordered_map<TextureId, KeptPixels> kept_;
    std::function<bool(const std::string&)> canGiveBack_;
    PixelSource source_;
    Frame current_, previous_;
    std::unordered_map<TextureId, Target> targets_;
    TextureId drawingTarget_ = 0; // between beginTarget and endTarget
    bool targetsEnabled_ = false;
    PixelRect targetArea_;
    Frame screen_; // the frame being recorded while a target is drawn
};

} // namespace engine
