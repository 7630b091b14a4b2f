#include "engine/backends/sdl/SdlRenderer.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr int QUAD_INDICES[6] = {0, 1, 2, 0, 2, 3};
// How far (in pixels) a corner may be off for a quad to count as an upright rectangle.
constexpr float UPRIGHT_TOLERANCE = 0.01f;
// Scaled copies kept for the software renderer: at most this many bytes, and none left unused for more
// than this many frames.
constexpr std::size_t SCALED_COPY_BUDGET = 24u << 20;
constexpr unsigned SCALED_COPY_IDLE_FRAMES = 120;
// On OpenGL, a frame this long after the last one starts a rest (no animation running): it is drawn
// into the canvas so that the next frames may repaint only a part.
constexpr uint64_t CANVAS_AFTER_REST_MS = 100;
// Upright quads covering at least this many output pixels are checked for holding one opaque colour.
constexpr int UNIFORM_FILL_MIN_PIXELS = 4096;

bool near(float a, float b) {
    return std::fabs(a - b) <= UPRIGHT_TOLERANCE;
}

// A texture coordinate in whole pixels, or -1 when it falls between pixels.
int wholePixel(float uv, int size) {
    const float pixel = uv * static_cast<float>(size);
    const float rounded = std::round(pixel);
    return std::fabs(pixel - rounded) <= UPRIGHT_TOLERANCE ? static_cast<int>(rounded) : -1;
}
} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* offscreenSurface)
    : renderer_(renderer), offscreen_(offscreenSurface) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlRenderer::~SdlRenderer() {
    dropScaledCopies(nullptr);
    if (scratch_) SDL_DestroyTexture(scratch_);
    if (canvas_) SDL_DestroyTexture(canvas_);
    for (auto& [id, texture] : textures_)
        SDL_DestroyTexture(texture);
}

void SdlRenderer::setOutputScale(const Size& designSize) {
    SDL_GetRendererOutputSize(renderer_, &outputWidth_, &outputHeight_);
    scaleX_ = designSize.width > 0 ? outputWidth_ / designSize.width : 1.0f;
    scaleY_ = designSize.height > 0 ? outputHeight_ / designSize.height : 1.0f;
    designHeight_ = designSize.height;
}

bool SdlRenderer::bindCanvas() {
    if (software_ || !SDL_RenderTargetSupported(renderer_)) return false;
    int canvasW = 0, canvasH = 0;
    if (canvas_ && (SDL_QueryTexture(canvas_, nullptr, nullptr, &canvasW, &canvasH) != 0 ||
                    canvasW != outputWidth_ || canvasH != outputHeight_)) {
        SDL_DestroyTexture(canvas_);
        canvas_ = nullptr;
    }
    if (!canvas_) {
        canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    outputWidth_, outputHeight_);
        if (!canvas_) return false;
        SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeNearest);
    }
    canvasBound_ = SDL_SetRenderTarget(renderer_, canvas_) == 0;
    return canvasBound_;
}

void SdlRenderer::beginFrame(const Size& designSize, const Color4B& clearColor) {
    setOutputScale(designSize);
    canvasHoldsLastFrame_ = false;
    if (!software_ && SDL_GetTicks64() - lastFrameEndMs_ >= CANVAS_AFTER_REST_MS)
        canvasHoldsLastFrame_ = bindCanvas();
    setOutputClip(nullptr);
    // Cleared by the first draw: a frame that starts with a whole kept picture needs no clear at all.
    pendingClear_ = true;
    clearColor_ = clearColor;
    drawCalls_ = 0;
    keptWidth_ = outputWidth_;
    keptHeight_ = outputHeight_;
    changedArea_ = {0, 0, outputWidth_, outputHeight_};
}

bool SdlRenderer::keepsLastFrame() const {
    // A window's OpenGL back buffer is undefined after a swap, but the canvas keeps the last frame; the
    // software renderer draws straight into a surface that nothing else writes. A resized output has to
    // be drawn whole.
    if (!software_ && !canvasHoldsLastFrame_) return false;
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    return width == keptWidth_ && height == keptHeight_ && width > 0;
}

void SdlRenderer::beginPartialFrame(const Size& designSize, const Color4B& clearColor,
                                    const Rect& worldArea) {
    clearIfPending();
    setOutputScale(designSize);
    if (!software_ && !bindCanvas()) {
        beginFrame(designSize, clearColor);
        return;
    }
    canvasHoldsLastFrame_ = !software_;
    setClip(&worldArea);
    // Only this part of the window changes (the clip keeps every draw inside it).
    const SDL_Rect area = outputRect(worldArea);
    const SDL_Rect output{0, 0, outputWidth_, outputHeight_};
    SDL_Rect shown{0, 0, 0, 0};
    if (!SDL_IntersectRect(&area, &output, &shown)) shown = {0, 0, 0, 0};
    changedArea_ = {shown.x, shown.y, shown.w, shown.h};
    // SDL_RenderClear ignores the clip rectangle; a fill without blending respects it.
    SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(renderer_, nullptr);
    drawCalls_ = 0;
}

void SdlRenderer::clearIfPending() {
    if (!pendingClear_) return;
    pendingClear_ = false;
    SDL_SetRenderDrawColor(renderer_, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::endFrame() {
    clearIfPending();
    if (canvasBound_) {
        SDL_SetRenderTarget(renderer_, nullptr);
        canvasBound_ = false;
        setOutputClip(nullptr);
        SDL_RenderCopy(renderer_, canvas_, nullptr, nullptr);
    }
    lastDrawCalls_ = drawCalls_;
    lastFrameEndMs_ = SDL_GetTicks64();
    trimScaledCopies();
    ++frame_;
    if (present_) presentArea({changedArea_.x, changedArea_.y, changedArea_.w, changedArea_.h});
}

void SdlRenderer::present() {
    // The back buffer may hold nothing since the last swap (a frame that changed nothing is not drawn).
    if (canvasHoldsLastFrame_ && !canvasBound_) SDL_RenderCopy(renderer_, canvas_, nullptr, nullptr);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    presentArea({0, 0, width, height});
}

void SdlRenderer::presentArea(const SDL_Rect& area) {
    ++presents_;
    // The software renderer draws into the window's own surface, which keeps its pixels: only the part
    // that changed is sent to the display. Whole frames (and a resized window, whose surface SDL
    // replaces) go through SDL's own present.
    SDL_Window* window = software_ ? SDL_RenderGetWindow(renderer_) : nullptr;
    if (window && area.w > 0 && area.h > 0 && (area.w < outputWidth_ || area.h < outputHeight_)) {
        SDL_RenderFlush(renderer_);
        if (SDL_UpdateWindowSurfaceRects(window, &area, 1) == 0) return;
    }
    SDL_RenderPresent(renderer_);
}

uint32_t SdlRenderer::imageFormat() const {
    // The software blitter's fast blending paths need the texture in the target's layout (ARGB8888);
    // converted once when made rather than on every blit. OpenGL takes RGBA as it is.
    return software_ ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
}

SDL_Texture* SdlRenderer::newImageTexture(int width, int height, const std::string& debugName) {
    // On the software renderer a streaming texture is a plain surface that can be locked, so pixels are
    // written straight into it (whole or a band at a time).
    const int access = software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
    SDL_Texture* texture = SDL_CreateTexture(renderer_, imageFormat(), access, width, height);
    if (!texture)
        GT_LOGE("sdl", "cannot create texture %s (%dx%d): %s", debugName.c_str(), width, height,
                SDL_GetError());
    return texture;
}

TextureId SdlRenderer::keepImageTexture(SDL_Texture* texture) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    const TextureId id = nextId_++;
    textures_[id] = texture;
    return id;
}

TextureId SdlRenderer::createTexture(int width, int height, const uint8_t* rgba,
                                     const std::string& debugName) {
    SDL_Texture* texture = newImageTexture(width, height, debugName);
    if (!texture) return 0;
    const Uint32 format = imageFormat();
    if (format == SDL_PIXELFORMAT_RGBA32) {
        SDL_UpdateTexture(texture, nullptr, rgba, width * 4);
    } else {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
            SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, width * 4, format, pixels, pitch);
            SDL_UnlockTexture(texture);
        } else {
            std::vector<uint8_t> converted(static_cast<std::size_t>(width) * height * 4);
            SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, width * 4, format,
                              converted.data(), width * 4);
            SDL_UpdateTexture(texture, nullptr, converted.data(), width * 4);
        }
    }
    return keepImageTexture(texture);
}

TextureId SdlRenderer::createWhiteAlphaTexture(int width, int height, const uint8_t* alpha,
                                               const std::string& debugName) {
    if (!software_ || width <= 0 || height <= 0 || !alpha)
        return Renderer::createWhiteAlphaTexture(width, height, alpha, debugName);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    void* pixels = nullptr;
    int pitch = 0;
    if (!texture || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
        if (texture) SDL_DestroyTexture(texture);
        return Renderer::createWhiteAlphaTexture(width, height, alpha, debugName);
    }
    for (int y = 0; y < height; ++y) {
        Uint32* row =
            reinterpret_cast<Uint32*>(static_cast<uint8_t*>(pixels) + static_cast<std::size_t>(y) * pitch);
        const uint8_t* from = alpha + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            row[x] = (static_cast<Uint32>(from[x]) << 24) | 0x00FFFFFFu;
    }
    SDL_UnlockTexture(texture);
    return keepImageTexture(texture);
}

TextureId SdlRenderer::createEmptyTexture(int width, int height, int channels, const std::string& debugName) {
    if (width <= 0 || height <= 0 || (channels != 1 && channels != 4)) return 0;
    SDL_Texture* texture = newImageTexture(width, height, debugName);
    if (!texture) return 0;
    const TextureId id = keepImageTexture(texture);
    bandChannels_[id] = channels;
    return id;
}

void SdlRenderer::updateTextureRows(TextureId id, int firstRow, int rows, const uint8_t* pixels) {
    const auto it = textures_.find(id);
    const auto band = bandChannels_.find(id);
    if (it == textures_.end() || band == bandChannels_.end() || rows <= 0 || !pixels) return;
    int width = 0, height = 0;
    SDL_QueryTexture(it->second, nullptr, nullptr, &width, &height);
    if (firstRow < 0 || firstRow + rows > height) return;
    const SDL_Rect area{0, firstRow, width, rows};
    const int channels = band->second;
    if (!software_) {
        if (channels == 4) {
            SDL_UpdateTexture(it->second, &area, pixels, width * 4);
            return;
        }
        std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * rows * 4, 255);
        for (std::size_t i = 0; i < rgba.size() / 4; ++i)
            rgba[i * 4 + 3] = pixels[i];
        SDL_UpdateTexture(it->second, &area, rgba.data(), width * 4);
        return;
    }
    void* target = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(it->second, &area, &target, &pitch) != 0) {
        GT_LOGE("sdl", "cannot fill texture %u: %s", id, SDL_GetError());
        return;
    }
    if (channels == 4) {
        SDL_ConvertPixels(width, rows, SDL_PIXELFORMAT_RGBA32, pixels, width * 4, SDL_PIXELFORMAT_ARGB8888,
                          target, pitch);
    } else {
        for (int y = 0; y < rows; ++y) {
            Uint32* row = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(target) +
                                                    static_cast<std::size_t>(y) * pitch);
            const uint8_t* from = pixels + static_cast<std::size_t>(y) * width;
            for (int x = 0; x < width; ++x)
                row[x] = (static_cast<Uint32>(from[x]) << 24) | 0x00FFFFFFu;
        }
    }
    SDL_UnlockTexture(it->second);
}

void SdlRenderer::destroyTexture(TextureId id) {
    bandChannels_.erase(id);
    auto it = textures_.find(id);
    if (it == textures_.end()) return;
    dropScaledCopies(it->second);
    SDL_DestroyTexture(it->second);
    textures_.erase(it);
}

std::size_t SdlRenderer::ScaledKeyHash::operator()(const ScaledKey& k) const {
    std::size_t h = std::hash<const void*>()(k.source);
    for (int v : {k.x, k.y, k.w, k.h, k.drawnW, k.drawnH})
        h = h * 1000003u ^ static_cast<std::size_t>(v);
    return h;
}

SDL_Texture* SdlRenderer::scaledCopy(SDL_Texture* source, const ScaledKey& key) {
    auto [it, added] = scaled_.try_emplace(key);
    Scaled& entry = it->second;
    const bool seenBefore = !added && entry.lastFrame != frame_;
    entry.lastFrame = frame_;
    if (entry.texture || !seenBefore) return entry.texture;
    // Seen in an earlier frame too: a draw that stays (not a size in an animation), worth a copy.
    const std::size_t bytes = static_cast<std::size_t>(key.drawnW) * key.drawnH * 4;
    if (bytes > SCALED_COPY_BUDGET / 4) return nullptr;
    SDL_Texture* copy = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          key.drawnW, key.drawnH);
    if (!copy) return nullptr;
    SDL_Surface* from = nullptr;
    SDL_Surface* to = nullptr;
    bool ok = SDL_LockTextureToSurface(source, nullptr, &from) == 0;
    if (ok) {
        ok = SDL_LockTextureToSurface(copy, nullptr, &to) == 0;
        if (ok) {
            SDL_Rect part{key.x, key.y, key.w, key.h};
            // The same filter SDL's own scaled blit uses, once.
            ok = SDL_SoftStretchLinear(from, &part, to, nullptr) == 0;
            SDL_UnlockTexture(copy);
        }
        SDL_UnlockTexture(source);
    }
    if (!ok) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    entry.texture = copy;
    entry.bytes = bytes;
    scaledBytes_ += bytes;
    return copy;
}

SDL_Texture* SdlRenderer::stretchIntoScratch(SDL_Texture* source, const ScaledKey& key) {
    if (key.drawnW > scratchW_ || key.drawnH > scratchH_) {
        if (scratch_) SDL_DestroyTexture(scratch_);
        // Made at the output's size at once: growing it to each larger size of a pop-in would make (and
        // clear) megabytes anew in frame after frame.
        scratchW_ = std::max({scratchW_, key.drawnW, outputWidth_});
        scratchH_ = std::max({scratchH_, key.drawnH, outputHeight_});
        scratch_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     scratchW_, scratchH_);
        if (!scratch_) {
            scratchW_ = scratchH_ = 0;
            return nullptr;
        }
        SDL_SetTextureBlendMode(scratch_, SDL_BLENDMODE_BLEND);
    }
    // Locking runs the queued draws that still read the scratch texture first.
    SDL_Surface* from = nullptr;
    SDL_Surface* to = nullptr;
    bool ok = SDL_LockTextureToSurface(source, nullptr, &from) == 0;
    if (ok) {
        ok = SDL_LockTextureToSurface(scratch_, nullptr, &to) == 0;
        if (ok) {
            SDL_Rect part{key.x, key.y, key.w, key.h};
            SDL_Rect into{0, 0, key.drawnW, key.drawnH};
            ok = SDL_SoftStretchLinear(from, &part, to, &into) == 0;
            SDL_UnlockTexture(scratch_);
        }
        SDL_UnlockTexture(source);
    }
    return ok ? scratch_ : nullptr;
}

void SdlRenderer::dropScaledCopies(SDL_Texture* source) {
    for (auto it = uniformParts_.begin(); it != uniformParts_.end();)
        it = !source || it->first.source == source ? uniformParts_.erase(it) : std::next(it);
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (source && it->first.source != source) {
            ++it;
            continue;
        }
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        scaledBytes_ -= it->second.bytes;
        it = scaled_.erase(it);
    }
}

void SdlRenderer::trimScaledCopies() {
    // Draws gone for a while go first; over the budget, the least recently drawn follow.
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (frame_ - it->second.lastFrame <= SCALED_COPY_IDLE_FRAMES) {
            ++it;
            continue;
        }
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        scaledBytes_ -= it->second.bytes;
        it = scaled_.erase(it);
    }
    while (scaledBytes_ > SCALED_COPY_BUDGET) {
        auto oldest = scaled_.end();
        for (auto it = scaled_.begin(); it != scaled_.end(); ++it)
            if (it->second.texture &&
                (oldest == scaled_.end() || it->second.lastFrame < oldest->second.lastFrame))
                oldest = it;
        if (oldest == scaled_.end()) break;
        SDL_DestroyTexture(oldest->second.texture);
        scaledBytes_ -= oldest->second.bytes;
        scaled_.erase(oldest);
    }
}

SDL_Texture* SdlRenderer::lookup(TextureId id) const {
    if (id == 0) return nullptr;
    auto it = textures_.find(id);
    return it == textures_.end() ? nullptr : it->second;
}

bool SdlRenderer::copyUpright(SDL_Texture* texture, const Vertex corners[4], const float* xy) {
    // Corners run bottom-left, bottom-right, top-right, top-left of the node; xy is in output pixels.
    const float x0 = xy[0], y0 = xy[1], x1 = xy[2], y1 = xy[3], x2 = xy[4], y2 = xy[5], x3 = xy[6],
                y3 = xy[7];
    if (!near(x0, x3) || !near(x1, x2) || !near(y0, y1) || !near(y2, y3)) return false;
    const Vec2 &uv0 = corners[0].uv, &uv1 = corners[1].uv, &uv2 = corners[2].uv, &uv3 = corners[3].uv;
    if (uv0.x != uv3.x || uv1.x != uv2.x || uv0.y != uv1.y || uv2.y != uv3.y) return false;
    for (int i = 1; i < 4; ++i) {
        const Color4B& a = corners[0].color;
        const Color4B& b = corners[i].color;
        if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) return false;
    }
    int texW = 0, texH = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH) != 0) return false;
    const int uA = wholePixel(std::min(uv0.x, uv1.x), texW), uB = wholePixel(std::max(uv0.x, uv1.x), texW);
    const int vA = wholePixel(std::min(uv0.y, uv3.y), texH), vB = wholePixel(std::max(uv0.y, uv3.y), texH);
    if (uA < 0 || uB < 0 || vA < 0 || vB < 0 || uB <= uA || vB <= vA) return false;

    // Whole output pixels, rounded edge by edge, so that neighbouring pieces (nine-slice, glyphs) meet
    // without gaps or overlaps.
    const float left = std::round(std::min(x0, x1)), right = std::round(std::max(x0, x1));
    const float top = std::round(std::min(y0, y3)), bottom = std::round(std::max(y0, y3));
    if (right <= left || bottom <= top) return true; // nothing to cover
    int flip = SDL_FLIP_NONE;
    if ((x1 > x0) != (uv1.x > uv0.x)) flip |= SDL_FLIP_HORIZONTAL;
    if ((y3 < y0) != (uv3.y < uv0.y)) flip |= SDL_FLIP_VERTICAL;

    SDL_Rect src{uA, vA, uB - uA, vB - vA};
    const SDL_FRect dst{left, top, right - left, bottom - top};
    const int drawnW = static_cast<int>(right - left), drawnH = static_cast<int>(bottom - top);
    const Color4B& tint = corners[0].color;
    // A large part of one opaque colour, untinted (a panel's middle): every pixel a scaled blend would
    // give is that colour (filtering identical texels changes nothing, and an opaque source replaces what
    // is under it), so it is filled instead of stretched and blended.
    uint32_t argb = 0;
    if (software_ && directFills_ && tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255 &&
        drawnW * drawnH >= UNIFORM_FILL_MIN_PIXELS && uniformOpaqueColor(texture, src, argb)) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, (argb >> 16) & 255, (argb >> 8) & 255, argb & 255, 255);
        SDL_RenderFillRectF(renderer_, &dst);
        ++directFillCount_;
        return true;
    }
    if (software_ && flip == SDL_FLIP_NONE && (drawnW != src.w || drawnH != src.h)) {
        const ScaledKey key{texture, src.x, src.y, src.w, src.h, drawnW, drawnH};
        SDL_Texture* unscaled = scaledCopy(texture, key);
        if (!unscaled) unscaled = stretchIntoScratch(texture, key);
        if (unscaled) {
            texture = unscaled;
            src = SDL_Rect{0, 0, drawnW, drawnH};
        }
    }
    const Color4B& c = corners[0].color;
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    if (flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(renderer_, texture, &src, &dst);
    else
        SDL_RenderCopyExF(renderer_, texture, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
    return true;
}

bool SdlRenderer::fillUpright(const Vertex corners[4], const float* xy) {
    const float x0 = xy[0], y0 = xy[1], x1 = xy[2], y1 = xy[3], x2 = xy[4], y2 = xy[5], x3 = xy[6],
                y3 = xy[7];
    if (!near(x0, x3) || !near(x1, x2) || !near(y0, y1) || !near(y2, y3)) return false;
    const Color4B& c = corners[0].color;
    for (int i = 1; i < 4; ++i) {
        const Color4B& other = corners[i].color;
        if (c.r != other.r || c.g != other.g || c.b != other.b || c.a != other.a) return false;
    }
    // Rounded edge by edge, as the blits are.
    const float left = std::round(std::min(x0, x1)), right = std::round(std::max(x0, x1));
    const float top = std::round(std::min(y0, y3)), bottom = std::round(std::max(y0, y3));
    if (right <= left || bottom <= top || c.a == 0) return true;
    // SDL's software blended fill costs about 10 ms over a 1080 x 1920 output; the same arithmetic in a
    // loop the compiler vectorises costs a sixth of that.
    if (c.a != 255 && blendFillOutput(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                                      static_cast<int>(bottom), c))
        return true;
    // An opaque colour replaces the pixels: no blending to do (the software renderer's fastest fill).
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    const SDL_FRect rect{left, top, right - left, bottom - top};
    SDL_RenderFillRectF(renderer_, &rect);
    return true;
}

SDL_Surface* SdlRenderer::writableOutput() {
    if (!software_ || !directFills_ || inTarget_ || SDL_GetRenderTarget(renderer_)) return nullptr;
    // The queued draws land first (this also lets the renderer pick up a window surface made anew).
    SDL_RenderFlush(renderer_);
    SDL_Surface* surface = offscreen_;
    if (!surface)
        if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) surface = SDL_GetWindowSurface(window);
    if (!surface || !surface->pixels || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    return width == surface->w && height == surface->h ? surface : nullptr;
}

bool SdlRenderer::blendFillOutput(int left, int top, int right, int bottom, const Color4B& color) {
    SDL_Surface* surface = writableOutput();
    if (!surface) return false;
    int x0 = std::max(left, 0), y0 = std::max(top, 0);
    int x1 = std::min(right, surface->w), y1 = std::min(bottom, surface->h);
    if (clipEnabled_) {
        x0 = std::max(x0, clipX_);
        y0 = std::max(y0, clipY_);
        x1 = std::min(x1, clipX_ + clipW_);
        y1 = std::min(y1, clipY_ + clipH_);
    }
    if (x1 <= x0 || y1 <= y0) return true;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    // SDL's blend: the colour is premultiplied (c * a / 255), and every channel, alpha too, becomes
    // d * (255 - a) / 255 + that, in integers.
    const unsigned alpha = color.a, keep = 255 - alpha;
    const auto premultiplied = [alpha](unsigned c) { return static_cast<uint8_t>(c * alpha / 255); };
    // ARGB8888 pixels as bytes in memory order.
    uint8_t add[4];
    const uint8_t channels[4] = {premultiplied(color.b), premultiplied(color.g), premultiplied(color.r),
                                 static_cast<uint8_t>(alpha)};
    for (int k = 0; k < 4; ++k)
        add[k] = SDL_BYTEORDER == SDL_LIL_ENDIAN ? channels[k] : channels[3 - k];
    const int count = x1 - x0;
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = static_cast<uint8_t*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch +
                       static_cast<std::size_t>(x0) * 4;
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 4; ++k)
                row[i * 4 + k] =
                    static_cast<uint8_t>(static_cast<uint16_t>(row[i * 4 + k] * keep) / 255 + add[k]);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    ++directFillCount_;
    return true;
}

bool SdlRenderer::uniformOpaqueColor(SDL_Texture* texture, const SDL_Rect& part, uint32_t& argb) {
    const ScaledKey key{texture, part.x, part.y, part.w, part.h, 0, 0};
    auto [it, added] = uniformParts_.try_emplace(key);
    if (added) {
        Uint32 format = 0;
        void* pixels = nullptr;
        int pitch = 0;
        // Only the software renderer's own textures (streaming, ARGB8888) are looked at.
        if (SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) == 0 &&
            format == SDL_PIXELFORMAT_ARGB8888 && SDL_LockTexture(texture, &part, &pixels, &pitch) == 0) {
            const uint32_t first = *static_cast<const uint32_t*>(pixels);
            bool same = (first >> 24) == 255;
            for (int y = 0; same && y < part.h; ++y) {
                const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) +
                                                                        static_cast<std::size_t>(y) * pitch);
                for (int x = 0; same && x < part.w; ++x)
                    same = row[x] == first;
            }
            SDL_UnlockTexture(texture);
            it->second = {same, first};
        }
    }
    argb = it->second.argb;
    return it->second.uniform;
}

void SdlRenderer::drawQuad(TextureId texture, const Vertex corners[4], const std::string& /*debugName*/) {
    clearIfPending();
    scratchXY_.resize(8);
    for (int i = 0; i < 4; ++i) {
        scratchXY_[i * 2] = corners[i].position.x * scaleX_;
        scratchXY_[i * 2 + 1] = (designHeight_ - corners[i].position.y) * scaleY_;
    }
    // Solid rectangles (every colour layer) as rectangle fills: SDL's triangle path would rasterise them
    // through a screen-sized scratch buffer per draw on the software renderer.
    if (texture == 0 && fillUpright(corners, scratchXY_.data())) {
        ++drawCalls_;
        return;
    }
    // SDL's software triangle filler overflows on large textures (it garbles the picture, or reads out of
    // bounds): upright textured quads, nearly all of them, go through its blitter instead.
    SDL_Texture* sdlTexture = lookup(texture);
    if (software_ && sdlTexture && copyUpright(sdlTexture, corners, scratchXY_.data())) {
        ++drawCalls_;
        return;
    }
    // Untextured geometry blends with the draw mode, which a fill may have turned off.
    if (!sdlTexture) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometryRaw(renderer_, sdlTexture, scratchXY_.data(), sizeof(float) * 2,
                          reinterpret_cast<const SDL_Color*>(&corners[0].color), sizeof(Vertex),
                          reinterpret_cast<const float*>(&corners[0].uv), sizeof(Vertex), 4, QUAD_INDICES, 6,
                          sizeof(int));
    ++drawCalls_;
}

void SdlRenderer::drawTriangles(TextureId texture, const Vertex* vertices, int count,
                                const std::string& /*debugName*/) {
    if (count < 3) return;
    clearIfPending();
    scratchXY_.resize(static_cast<std::size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
        scratchXY_[i * 2] = vertices[i].position.x * scaleX_;
        scratchXY_[i * 2 + 1] = (designHeight_ - vertices[i].position.y) * scaleY_;
    }
    SDL_Texture* sdlTexture = lookup(texture);
    if (!sdlTexture) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometryRaw(renderer_, sdlTexture, scratchXY_.data(), sizeof(float) * 2,
                          reinterpret_cast<const SDL_Color*>(&vertices[0].color), sizeof(Vertex),
                          reinterpret_cast<const float*>(&vertices[0].uv), sizeof(Vertex), count, nullptr, 0,
                          0);
    ++drawCalls_;
}

SDL_Rect SdlRenderer::outputRect(const Rect& worldRect) const {
    SDL_Rect rect;
    rect.x = static_cast<int>(std::floor(worldRect.getMinX() * scaleX_));
    rect.y = static_cast<int>(std::floor((designHeight_ - worldRect.getMaxY()) * scaleY_));
    rect.w = static_cast<int>(std::ceil(worldRect.size.width * scaleX_));
    rect.h = static_cast<int>(std::ceil(worldRect.size.height * scaleY_));
    return rect;
}

void SdlRenderer::setClip(const Rect* worldRect) {
    if (!worldRect) {
        setOutputClip(nullptr);
        return;
    }
    const SDL_Rect clip = outputRect(*worldRect);
    setOutputClip(&clip);
}

void SdlRenderer::setOutputClip(const SDL_Rect* clip) {
    SDL_RenderSetClipRect(renderer_, clip);
    clipEnabled_ = clip != nullptr;
    if (clip) {
        clipX_ = clip->x;
        clipY_ = clip->y;
        clipW_ = clip->w;
        clipH_ = clip->h;
    }
}

SDL_Texture* SdlRenderer::makeTarget(const std::string& debugName) {
    if (!targetsEnabled_ || !SDL_RenderTargetSupported(renderer_)) return nullptr;
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!texture) {
        GT_LOGW("sdl", "cannot create the target %s (%dx%d): %s", debugName.c_str(), width, height,
                SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return texture;
}

TextureId SdlRenderer::createTargetTexture(const std::string& debugName) {
    SDL_Texture* texture = makeTarget(debugName);
    if (!texture) return 0;
    const TextureId id = nextId_++;
    textures_[id] = texture;
    return id;
}

void SdlRenderer::beginTarget(TextureId target, const Size& designSize, const Color4B& clearColor,
                              const Rect* worldArea) {
    clearIfPending();
    auto it = textures_.find(target);
    if (it == textures_.end()) return;
    int outputW = 0, outputH = 0, targetW = 0, targetH = 0;
    SDL_GetRendererOutputSize(renderer_, &outputW, &outputH);
    if (SDL_QueryTexture(it->second, nullptr, nullptr, &targetW, &targetH) != 0 || targetW != outputW ||
        targetH != outputH) {
        // The output was resized: the picture is made again at its size (and drawn whole).
        SDL_Texture* remade = makeTarget("target");
        if (!remade) return;
        SDL_DestroyTexture(it->second);
        it->second = remade;
        worldArea = nullptr;
    }
    setOutputScale(designSize);
    if (SDL_SetRenderTarget(renderer_, it->second) != 0) return;
    inTarget_ = true;
    SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    if (worldArea) {
        setClip(worldArea);
        // SDL_RenderClear ignores the clip rectangle; a fill without blending respects it.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, nullptr);
    } else {
        setOutputClip(nullptr);
        SDL_RenderClear(renderer_);
    }
}

void SdlRenderer::endTarget() {
    if (!inTarget_) return;
    inTarget_ = false;
    SDL_SetRenderTarget(renderer_, nullptr);
    setOutputClip(nullptr);
}

void SdlRenderer::drawTarget(TextureId target) {
    SDL_Texture* texture = lookup(target);
    if (!texture) return;
    // Unclipped, the copy replaces every pixel of the output (no blending), the clear's too.
    if (clipEnabled_) clearIfPending();
    pendingClear_ = false;
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_RenderCopy(renderer_, texture, nullptr, nullptr);
    ++drawCalls_;
}

bool SdlRenderer::readPixels(int& width, int& height, std::vector<uint8_t>& rgba) const {
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    // The canvas holds the last frame even when nothing was drawn since the window was last presented.
    SDL_Texture* previousTarget = SDL_GetRenderTarget(renderer_);
    const bool fromCanvas = canvasHoldsLastFrame_ && SDL_SetRenderTarget(renderer_, canvas_) == 0;
    const bool ok =
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
    if (fromCanvas) SDL_SetRenderTarget(renderer_, previousTarget);
    if (!ok) GT_LOGE("sdl", "cannot read pixels: %s", SDL_GetError());
    return ok;
}

bool SdlRenderer::saveScreenshot(const std::string& path) const {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!readPixels(width, height, pixels)) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) GT_LOGE("sdl", "cannot write screenshot %s: %s", path.c_str(), IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

} // namespace engine
