#pragma once
// Draws the engine's quads and triangles with SDL_RenderGeometry onto an SDL_Renderer (a window or an
// off-screen surface); upright solid rectangles are filled as rectangles, and on the software renderer
// upright textured quads are blitted. The design area is stretched over the whole output. Frames may
// repaint only a part: the software renderer's surface keeps its pixels, and on OpenGL a frame that
// follows a rest is drawn into a canvas texture that is copied to the window, so the small changes of a
// still screen (a countdown) repaint only their area; frames of a running animation go straight to the
// window, without the copy. On the software renderer, translucent fills of the output (a dialog's dim) are
// blended straight into its pixels, with exactly the arithmetic of SDL's own blended fill, and upright
// quads of one opaque texel colour are filled rather than stretched and blended.
#include "engine/scene/Renderer.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_Surface;

namespace engine {

class SdlRenderer : public Renderer {
public:
    // Does not own the SDL renderer. `offscreenSurface` is the surface a software renderer made with
    // SDL_CreateSoftwareRenderer draws into, when the caller has one (a window's software renderer draws
    // into the window's own surface, found without it); without it translucent fills go through SDL.
    explicit SdlRenderer(SDL_Renderer* renderer, SDL_Surface* offscreenSurface = nullptr);
    ~SdlRenderer() override;

    void beginFrame(const Size& designSize, const Color4B& clearColor) override;
    void endFrame() override;
    TextureId createTexture(int width, int height, const uint8_t* rgba,
                            const std::string& debugName) override;
    // On the software path the alpha is spread straight into the texture's ARGB8888 pixels (no RGBA
    // copy, no conversion); OpenGL takes the RGBA expansion.
    TextureId createWhiteAlphaTexture(int width, int height, const uint8_t* alpha,
                                      const std::string& debugName) override;
    void destroyTexture(TextureId id) override;
    TextureId createEmptyTexture(int width, int height, int channels, const std::string& debugName) override;
    void updateTextureRows(TextureId id, int firstRow, int rows, const uint8_t* pixels) override;
    void drawQuad(TextureId texture, const Vertex corners[4], const std::string& debugName) override;
    void drawTriangles(TextureId texture, const Vertex* vertices, int count,
                       const std::string& debugName) override;
    void setClip(const Rect* worldRect) override;
    bool keepsLastFrame() const override;
    void beginPartialFrame(const Size& designSize, const Color4B& clearColor, const Rect& worldArea) override;
    bool skipsHiddenDraws() const override { return true; }
    TextureId createTargetTexture(const std::string& debugName) override;
    void beginTarget(TextureId target, const Size& designSize, const Color4B& clearColor,
                     const Rect* worldArea) override;
    void endTarget() override;
    void drawTarget(TextureId target) override;

    // Reads the output as straight RGBA8 (row 0 at the top); call after drawing, before presenting.
    bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba) const;
    // Writes the current output to a PNG file.
    bool saveScreenshot(const std::string& path) const;
    // Whether endFrame() presents (a window) or leaves the picture for readPixels (off-screen).
    void setPresentOnEndFrame(bool present) { present_ = present; }
    // Frames sent to the window so far (start-up timing: the first is the first the player sees).
    unsigned presentCount() const { return presents_; }
    // Shows what was drawn (windows only).
    void present();
    int drawCallsLastFrame() const { return lastDrawCalls_; }
    // Off-screen pictures for the engine (on by default where SDL has render targets).
    void setTargetsEnabled(bool enabled) { targetsEnabled_ = enabled; }
    // The software renderer's direct fills (translucent fills blended into the output's pixels, parts of
    // one opaque colour filled); on by default. Off, every draw goes through SDL as it comes.
    void setDirectFillsEnabled(bool enabled) { directFills_ = enabled; }
    // Draws done by a direct fill since the renderer was made.
    unsigned directFillCount() const { return directFillCount_; }

private:
    // Images' textures: the layout they are kept in, one made for an image (logged when it cannot be),
    // and one taken into the table with the blending and filtering every image draws with.
    uint32_t imageFormat() const;
    SDL_Texture* newImageTexture(int width, int height, const std::string& debugName);
    TextureId keepImageTexture(SDL_Texture* texture);
    // A texture's part scaled once to the size it is drawn at (software renderer): SDL's scaled blits
    // with blending and linear filtering convert and stretch into scratch surfaces on every draw, while
    // an unscaled blit goes straight through the blitter.
    struct ScaledKey {
        SDL_Texture* source;
        int x, y, w, h;     // the part of the source, in texels
        int drawnW, drawnH; // output pixels
        bool operator==(const ScaledKey&) const = default;
    };
    struct ScaledKeyHash {
        std::size_t operator()(const ScaledKey& k) const;
    };
    struct Scaled {
        SDL_Texture* texture = nullptr; // null until the same draw comes back in a later frame
        unsigned lastFrame = 0;
        std::size_t bytes = 0;
    };
    // The scaled copy for the draw, made on its second frame; null when the draw should scale as usual.
    SDL_Texture* scaledCopy(SDL_Texture* source, const ScaledKey& key);
    // Otherwise the part is stretched into one reused scratch texture (no per-draw buffers); null on failure.
    SDL_Texture* stretchIntoScratch(SDL_Texture* source, const ScaledKey& key);
    void dropScaledCopies(SDL_Texture* source); // all of them when source is null
    void trimScaledCopies();

    SDL_Texture* lookup(TextureId id) const;
    // A target texture at the output size (ARGB8888, copied without blending or filtering), or null.
    SDL_Texture* makeTarget(const std::string& debugName);
    // Draws an upright, evenly coloured textured quad with a blit; false when the quad is not one.
    bool copyUpright(SDL_Texture* texture, const Vertex corners[4], const float* xy);
    // Fills an upright rectangle of one colour; false when the quad is not one.
    bool fillUpright(const Vertex corners[4], const float* xy);
    // The pixels the software renderer draws into right now (its queued draws run first), when they can
    // be written directly: ARGB8888, the output itself (no target texture bound); null otherwise.
    SDL_Surface* writableOutput();
    // Blends one colour over output pixels [left, right) x [top, bottom) within the clip, as SDL's blended
    // fill does; false when it cannot (no writable output).
    bool blendFillOutput(int left, int top, int right, int bottom, const Color4B& color);
    // The one opaque colour every texel of a texture's part holds (ARGB8888), if they all hold the same.
    bool uniformOpaqueColor(SDL_Texture* texture, const SDL_Rect& part, uint32_t& argb);
    void setOutputScale(const Size& designSize);
    // Runs the clear that beginFrame() put off, if no draw has run it yet.
    void clearIfPending();
    // Sets SDL's clip rectangle (output pixels; null: none) and remembers it for the direct fills.
    void setOutputClip(const SDL_Rect* clip);
    // A design-point rectangle in output pixels (whole pixels covering it).
    SDL_Rect outputRect(const Rect& worldRect) const;
    // Shows the frame: on a software window only the given part of it is sent to the display.
    void presentArea(const SDL_Rect& area);
    // On OpenGL: the canvas as the render target (made or remade at the output size); false without one.
    bool bindCanvas();

    SDL_Renderer* renderer_;
    SDL_Surface* offscreen_ = nullptr;
    std::unordered_map<TextureId, SDL_Texture*> textures_;
    // Which texture parts hold one opaque colour (checked once per part drawn scaled).
    struct Uniform {
        bool uniform = false;
        uint32_t argb = 0;
    };
    std::unordered_map<ScaledKey, Uniform, ScaledKeyHash> uniformParts_;
    bool pendingClear_ = false;
    Color4B clearColor_;
    bool clipEnabled_ = false;
    int clipX_ = 0, clipY_ = 0, clipW_ = 0, clipH_ = 0; // output pixels, when enabled
    // Textures filled in bands: bytes a pixel of what updateTextureRows is given (1 or 4).
    std::unordered_map<TextureId, int> bandChannels_;
    TextureId nextId_ = 1;
    float scaleX_ = 1, scaleY_ = 1, designHeight_ = 0;
    int outputWidth_ = 0, outputHeight_ = 0;
    int keptWidth_ = 0, keptHeight_ = 0; // output size of the last frame the target holds
    struct Area {
        int x = 0, y = 0, w = 0, h = 0;
    };
    Area changedArea_; // output pixels the last frame drew (what a software window sends)
    bool present_ = true;
    unsigned presents_ = 0;
    bool software_ = false; // SDL's software renderer (off-screen surfaces, windows without OpenGL)
    int drawCalls_ = 0, lastDrawCalls_ = 0;
    std::vector<float> scratchXY_; // vertex positions in output pixels
    std::unordered_map<ScaledKey, Scaled, ScaledKeyHash> scaled_;
    std::size_t scaledBytes_ = 0;
    SDL_Texture* canvas_ = nullptr; // OpenGL: what the frames are drawn into
    bool canvasBound_ = false;
    bool canvasHoldsLastFrame_ = false;
    uint64_t lastFrameEndMs_ = 0;
    SDL_Texture* scratch_ = nullptr;
    int scratchW_ = 0, scratchH_ = 0;
    unsigned frame_ = 0;
    bool inTarget_ = false; // between beginTarget and endTarget
    bool targetsEnabled_ = true;
    bool directFills_ = true;
    unsigned directFillCount_ = 0;
};

} // namespace engine
