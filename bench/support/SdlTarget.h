#pragma once
// An SDL renderer drawing off screen, for the Sdl* benchmarks (they link the SDL backend): a software
// surface (no video needed) or an OpenGL renderer on a hidden window of the offscreen video driver.
#include "engine/backends/sdl/SdlRenderer.h"

#include <SDL.h>

#include <memory>

namespace bench {

enum TargetKind { SOFTWARE = 0, OPENGL = 1 };

class SdlTarget {
public:
    // Null when the target cannot be made (no offscreen video driver, no OpenGL).
    static std::unique_ptr<SdlTarget> open(TargetKind kind, int width, int height) {
        std::unique_ptr<SdlTarget> target(new SdlTarget());
        target->kind_ = kind;
        if (kind == SOFTWARE) {
            target->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
            if (!target->surface_) return nullptr;
            target->renderer_ = SDL_CreateSoftwareRenderer(target->surface_);
        } else {
            if (SDL_VideoInit("offscreen") != 0) return nullptr;
            target->videoStarted_ = true;
            target->window_ =
                SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
            if (!target->window_) return nullptr;
            target->renderer_ = SDL_CreateRenderer(target->window_, -1, SDL_RENDERER_ACCELERATED);
        }
        if (!target->renderer_) return nullptr;
        target->sdl_ = std::make_unique<engine::SdlRenderer>(target->renderer_, target->surface_);
        target->sdl_->setPresentOnEndFrame(false);
        return target;
    }
    ~SdlTarget() {
        sdl_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (surface_) SDL_FreeSurface(surface_);
        if (videoStarted_) SDL_VideoQuit();
    }
    engine::SdlRenderer& renderer() { return *sdl_; }
    // Makes the frame's pixels exist: runs SDL's command queue and, on OpenGL, waits for the driver with a
    // one-pixel read, so the rasterising is inside the measured time.
    void finish() {
        SDL_RenderFlush(renderer_);
        if (kind_ == OPENGL) {
            Uint32 pixel = 0;
            SDL_Rect one{0, 0, 1, 1};
            SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        }
    }

private:
    SdlTarget() = default;
    TargetKind kind_ = SOFTWARE;
    SDL_Surface* surface_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool videoStarted_ = false;
    std::unique_ptr<engine::SdlRenderer> sdl_;
};

} // namespace bench
