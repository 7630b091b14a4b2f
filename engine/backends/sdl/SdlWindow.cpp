/*
 * Opens either an on-screen window or an off-screen surface with an SDL renderer for it, then
 * turns SDL events into the engine's touches, keys and background or foreground callbacks. open()
 * builds the object step by step and may leave a thread writing to the window's pixels, so
 * waitUntilReady() has to return before anything draws. After that pumpEvents() empties SDL's
 * queue through handle(), which converts positions to design points and keeps the pressed,
 * minimised and quit flags between events. designToWindow() goes the other way, from a design
 * point to the mouse units handle() expects.
 */
#include "engine/backends/sdl/SdlWindow.h"

#include "engine/base/Log.h"
#include "engine/runtime/Engine.h"

#include <SDL.h>

#include <cstring>

#include <cmath>

namespace engine {

namespace {
constexpr int MOUSE_TOUCH_ID = 0;
// Finger ids are offset so they never collide with the mouse.
constexpr int FINGER_ID_BASE = 100;

// The engine's key for an SDL key; NONE for keys the game has no use for.
KeyCode keyCodeFor(SDL_Keycode key, Uint16 modifiers) {
    switch (key) {
    case SDLK_AC_BACK:
        return KeyCode::BACK;
    case SDLK_ESCAPE:
        return KeyCode::ESCAPE;
    case SDLK_BACKSPACE:
        return KeyCode::BACKSPACE;
    case SDLK_TAB:
        return (modifiers & KMOD_SHIFT) ? KeyCode::BACK_TAB : KeyCode::TAB;
    case SDLK_LEFT:
        return KeyCode::LEFT_ARROW;
    case SDLK_RIGHT:
        return KeyCode::RIGHT_ARROW;
    case SDLK_UP:
        return KeyCode::UP_ARROW;
    case SDLK_DOWN:
        return KeyCode::DOWN_ARROW;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::ENTER;
    case SDLK_SPACE:
        return KeyCode::SPACE;
    default:
        return KeyCode::NONE;
    }
}
} // namespace

// The environment is checked first, so SDL's video is not started when no display is named. On
// success the video subsystem stays initialised; SDL counts these calls, so open() can initialise
// it again.
bool SdlWindow::displayAvailable() {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) return false;
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    return true;
}

std::unique_ptr<SdlWindow> SdlWindow::open(const Options& options) {
    // The constructor is private, so std::make_unique cannot reach it. Holding the half-built
    // object here means each early return runs the destructor, which frees whatever was already
    // made.
    std::unique_ptr<SdlWindow> result(new SdlWindow());
    if (!options.offscreen) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            GT_LOGE("sdl", "cannot start video: %s", SDL_GetError());
            return nullptr;
        }
        // Without these two hints SDL also reports a finger as a mouse and a mouse as a finger,
        // and one tap would reach the dispatcher as two touches with different ids.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        // The window's own pixels (the X server's shared memory) are drawn by SDL's software renderer
        // unless SDL_RENDER_DRIVER names another: it keeps its picture between frames, so a still
        // screen's small change is drawn and sent alone, and no OpenGL driver is loaded (under a
        // software rasteriser such as llvmpipe that driver costs tens of megabytes and rasterises every
        // presented frame whole). SDL would otherwise open an OpenGL context just to choose how to show
        // the window's surface.
        const bool chosenBySdl = SDL_getenv("SDL_RENDER_DRIVER") != nullptr;
        if (!chosenBySdl) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        result->window_ =
            SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height, SDL_WINDOW_SHOWN);
        if (!result->window_) {
            GT_LOGE("sdl", "cannot open a window: %s", SDL_GetError());
            return nullptr;
        }
        if (chosenBySdl)
            result->renderer_ =
                SDL_CreateRenderer(result->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        // Reached when no driver was named, and also as the fallback when the named one could not
        // be created.
        if (!result->renderer_)
            result->renderer_ = SDL_CreateRenderer(result->window_, -1, SDL_RENDERER_SOFTWARE);
        // The window's surface is asked for only when the renderer really is the software one,
        // because SDL does not allow a window surface to be combined with another renderer on the
        // same window.
        SDL_RendererInfo info{};
        SDL_Surface* pixels = result->renderer_ && SDL_GetRendererInfo(result->renderer_, &info) == 0 &&
                                      (info.flags & SDL_RENDERER_SOFTWARE)
                                  ? SDL_GetWindowSurface(result->window_)
                                  : nullptr;
        // A surface that must be locked has valid pixels only while locked, so it is left out of
        // the early write.
        if (pixels && pixels->pixels && !SDL_MUSTLOCK(pixels)) {
            // Nothing draws into the surface until waitUntilReady(); the first frame clears it anyway.
            void* memory = pixels->pixels;
            // The pitch is the byte length of a row including padding: at 4 bytes a pixel and no
            // padding, 540 x 960 gives 2160 * 960 = 2073600 bytes. Widening before the
            // multiplication keeps it out of int range limits.
            const std::size_t bytes = static_cast<std::size_t>(pixels->pitch) * pixels->h;
            // The thread gets the pointer and size by value and uses nothing of the SdlWindow, but
            // the memory belongs to the window, so the thread must be joined before the window is
            // destroyed.
            result->warming_ = std::thread([memory, bytes] { std::memset(memory, 0, bytes); });
        }
    } else {
        result->surface_ =
            SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!result->surface_) {
            GT_LOGE("sdl", "cannot make an off-screen surface: %s", SDL_GetError());
            return nullptr;
        }
        result->renderer_ = SDL_CreateSoftwareRenderer(result->surface_);
    }
    if (!result->renderer_) {
        GT_LOGE("sdl", "cannot make a renderer: %s", SDL_GetError());
        return nullptr;
    }
    return result;
}

void SdlWindow::waitUntilReady() {
    // joinable() is false when no thread was started or it was already joined, so repeated calls
    // return at once.
    if (warming_.joinable()) warming_.join();
}

// Also runs on objects open() gave up on, hence the null checks. The thread is joined before its
// memory goes, and the renderer is destroyed before the window or surface it draws into.
SdlWindow::~SdlWindow() {
    waitUntilReady();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (surface_) SDL_FreeSurface(surface_);
}

Size SdlWindow::pixelSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Design y grows upwards and window y downwards, hence the flip. With a 1080 x 1920 design, a 540
// x 960 frame and output, and a 270 x 480 window, (540, 480) becomes pixel (270, 720) and then
// window position (135, 360). A zero size skips its scaling step instead of dividing by zero.
void SdlWindow::designToWindow(const Engine& engine, Vec2 design, int& x, int& y) const {
    Size pixels = pixelSize();
    Size designSize = engine.getDesignResolutionSize();
    Size frame = engine.getFrameSize();
    float px = design.x, py = design.y;
    if (frame.width > 0 && frame.height > 0 && designSize.width > 0 && designSize.height > 0) {
        px = design.x * frame.width / designSize.width;
        py = (designSize.height - design.y) * frame.height / designSize.height;
    }
    int ww = 0, wh = 0;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    float sx = ww > 0 && pixels.width > 0 ? ww / pixels.width : 1.0f;
    float sy = wh > 0 && pixels.height > 0 ? wh / pixels.height : 1.0f;
    x = static_cast<int>(std::lround(px * sx));
    y = static_cast<int>(std::lround(py * sy));
}

bool SdlWindow::pumpEvents(Engine& engine, const Callbacks& callbacks) {
    // Without a window SDL's queue is not polled; the quit flag can then only be set by an
    // injected event.
    if (isOffscreen()) return !quit_;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handle(event, engine, callbacks);
    return !quit_;
}

void SdlWindow::handle(const SDL_Event& event, Engine& engine, const Callbacks& callbacks) {
    EventDispatcher& dispatcher = engine.eventDispatcher();
    Size pixels = pixelSize();
    auto fromPixels = [&](float x, float y) { return engine.convertFrameToDesign(Vec2(x, y)); };
    // Window coordinates can differ from output pixels on high-density displays.
    auto fromWindow = [&](int x, int y) {
        int ww = 0, wh = 0;
        if (window_) SDL_GetWindowSize(window_, &ww, &wh);
        float sx = ww > 0 ? pixels.width / ww : 1.0f;
        float sy = wh > 0 ? pixels.height / wh : 1.0f;
        return fromPixels(x * sx, y * sy);
    };
    // Delivered input needs no redraw request: the engine redraws after any event a listener heard.
    switch (event.type) {
    case SDL_QUIT:
        // Nothing clears this flag, so pumpEvents() returns false from here on, after handling the
        // events still queued.
        quit_ = true;
        if (callbacks.onQuit) callbacks.onQuit();
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
            mouseDown_ = true;
            dispatcher.dispatchTouchBegan(MOUSE_TOUCH_ID, fromWindow(event.button.x, event.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        // Motion counts as a touch only while the left button is held; plain hovering is ignored.
        if (mouseDown_ && event.motion.which != SDL_TOUCH_MOUSEID) {
            dispatcher.dispatchTouchMoved(MOUSE_TOUCH_ID, fromWindow(event.motion.x, event.motion.y));
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && mouseDown_ && event.button.which != SDL_TOUCH_MOUSEID) {
            mouseDown_ = false;
            dispatcher.dispatchTouchEnded(MOUSE_TOUCH_ID, fromWindow(event.button.x, event.button.y));
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        int id = FINGER_ID_BASE + static_cast<int>(event.tfinger.fingerId % 1000);
        // SDL gives finger positions as fractions of the window, so they scale straight to output
        // pixels: 0.5 across a 540 pixel output is 270.
        Vec2 point = fromPixels(event.tfinger.x * pixels.width, event.tfinger.y * pixels.height);
        if (event.type == SDL_FINGERDOWN)
            dispatcher.dispatchTouchBegan(id, point);
        else if (event.type == SDL_FINGERMOTION)
            dispatcher.dispatchTouchMoved(id, point);
        else
            dispatcher.dispatchTouchEnded(id, point);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const KeyCode key = keyCodeFor(event.key.keysym.sym, event.key.keysym.mod);
        if (key == KeyCode::NONE) break;
        if (event.type == SDL_KEYDOWN) {
            // A held key sends repeated key-down events; dropping them leaves one press for one
            // release.
            if (!event.key.repeat) dispatcher.dispatchKeyPressed(key);
        } else {
            dispatcher.dispatchKeyReleased(key);
        }
        break;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            // The finger was taken away: a trace in progress is dropped, not judged where it stopped.
            mouseDown_ = false;
            // Finger touches are cancelled too. With mouseDown_ already cleared, a button release
            // arriving later does not end a touch that was cancelled.
            dispatcher.cancelAllTouches();
        }
        // The minimized_ flag pairs the callbacks: one onBackground per minimise, and onForeground
        // only after it, so the shown event of a newly opened window calls nothing.
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimized_) {
            minimized_ = true;
            if (callbacks.onBackground) callbacks.onBackground();
        } else if ((event.window.event == SDL_WINDOWEVENT_RESTORED ||
                    event.window.event == SDL_WINDOWEVENT_SHOWN) &&
                   minimized_) {
            minimized_ = false;
            if (callbacks.onForeground) callbacks.onForeground();
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            engine.setNeedsRedraw();
        }
        break;
    default:
        break;
    }
}

} // namespace engine
