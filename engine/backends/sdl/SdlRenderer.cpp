#include "engine/backends/sdl/SdlRenderer.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

namespace engine {

namespace {
constexpr int QUAD_INDICES[6] = {0, 1, 2, 0, 2, 3};
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() {
    for (auto& [id, texture] : textures_) SDL_DestroyTexture(texture);
}

void SdlRenderer::beginFrame(const Size& designSize, const Color4B& clearColor) {
    SDL_GetRendererOutputSize(renderer_, &outputWidth_, &outputHeight_);
    scaleX_ = designSize.width > 0 ? outputWidth_ / designSize.width : 1.0f;
    scaleY_ = designSize.height > 0 ? outputHeight_ / designSize.height : 1.0f;
    designHeight_ = designSize.height;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderClear(renderer_);
    drawCalls_ = 0;
}

void SdlRenderer::endFrame() {
    lastDrawCalls_ = drawCalls_;
    if (present_) SDL_RenderPresent(renderer_);
}

void SdlRenderer::present() { SDL_RenderPresent(renderer_); }

TextureId SdlRenderer::createTexture(int width, int height, const uint8_t* rgba, const std::string& debugName) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) {
        GT_LOGE("sdl", "cannot create texture %s (%dx%d): %s", debugName.c_str(), width, height, SDL_GetError());
        return 0;
    }
    SDL_UpdateTexture(texture, nullptr, rgba, width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    TextureId id = nextId_++;
    textures_[id] = texture;
    return id;
}

void SdlRenderer::destroyTexture(TextureId id) {
    auto it = textures_.find(id);
    if (it == textures_.end()) return;
    SDL_DestroyTexture(it->second);
    textures_.erase(it);
}

SDL_Texture* SdlRenderer::lookup(TextureId id) const {
    if (id == 0) return nullptr;
    auto it = textures_.find(id);
    return it == textures_.end() ? nullptr : it->second;
}

void SdlRenderer::drawQuad(TextureId texture, const Vertex corners[4], const std::string& /*debugName*/) {
    scratchXY_.resize(8);
    for (int i = 0; i < 4; ++i) {
        scratchXY_[i * 2] = corners[i].position.x * scaleX_;
        scratchXY_[i * 2 + 1] = (designHeight_ - corners[i].position.y) * scaleY_;
    }
    SDL_RenderGeometryRaw(renderer_, lookup(texture), scratchXY_.data(), sizeof(float) * 2,
                          reinterpret_cast<const SDL_Color*>(&corners[0].color), sizeof(Vertex),
                          reinterpret_cast<const float*>(&corners[0].uv), sizeof(Vertex), 4, QUAD_INDICES, 6,
                          sizeof(int));
    ++drawCalls_;
}

void SdlRenderer::drawTriangles(TextureId texture, const Vertex* vertices, int count,
                                const std::string& /*debugName*/) {
    if (count < 3) return;
    scratchXY_.resize(static_cast<std::size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
        scratchXY_[i * 2] = vertices[i].position.x * scaleX_;
        scratchXY_[i * 2 + 1] = (designHeight_ - vertices[i].position.y) * scaleY_;
    }
    SDL_RenderGeometryRaw(renderer_, lookup(texture), scratchXY_.data(), sizeof(float) * 2,
                          reinterpret_cast<const SDL_Color*>(&vertices[0].color), sizeof(Vertex),
                          reinterpret_cast<const float*>(&vertices[0].uv), sizeof(Vertex), count, nullptr, 0, 0);
    ++drawCalls_;
}

void SdlRenderer::setClip(const Rect* worldRect) {
    if (!worldRect) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    SDL_Rect clip;
    clip.x = static_cast<int>(std::floor(worldRect->getMinX() * scaleX_));
    clip.y = static_cast<int>(std::floor((designHeight_ - worldRect->getMaxY()) * scaleY_));
    clip.w = static_cast<int>(std::ceil(worldRect->size.width * scaleX_));
    clip.h = static_cast<int>(std::ceil(worldRect->size.height * scaleY_));
    SDL_RenderSetClipRect(renderer_, &clip);
}

bool SdlRenderer::readPixels(int& width, int& height, std::vector<uint8_t>& rgba) const {
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) != 0) {
        GT_LOGE("sdl", "cannot read pixels: %s", SDL_GetError());
        return false;
    }
    return true;
}

bool SdlRenderer::saveScreenshot(const std::string& path) const {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!readPixels(width, height, pixels)) return false;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) GT_LOGE("sdl", "cannot write screenshot %s: %s", path.c_str(), IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

} // namespace engine
