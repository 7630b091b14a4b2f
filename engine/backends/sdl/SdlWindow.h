#pragma once
// A portrait window drawn by SDL's software renderer (SDL_RENDER_DRIVER=opengl, or another of SDL's
// renderers, picks that one instead), or an off-screen software target when there is no display. Turns SDL
// input into engine input: the mouse and fingers are touches (design points), Escape and Backspace are the
// back key, minimise and restore are background and foreground. A touch in progress is cancelled when the
// window loses focus or is minimised (the system took the finger away).
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
union SDL_Event;

namespace engine {

class Engine;

class SdlWindow {
public:
    struct Options {
        int width = 540;
        int height = 960;
        bool offscreen = false; // no window: render into a software surface
        std::string title = "Glyph Trail";
    };
    struct Callbacks {
        std::function<void()> onBackground;
        std::function<void()> onForeground;
        std::function<void()> onQuit;
    };

    // Null (one log line) when neither a window nor a surface could be made.
    static std::unique_ptr<SdlWindow> open(const Options& options);
    // True when a video driver with a display is available.
    static bool displayAvailable();
    ~SdlWindow();

    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Window* window() const { return window_; }
    bool isOffscreen() const { return window_ == nullptr; }
    // The surface an off-screen window's software renderer draws into (null for a real window).
    SDL_Surface* offscreenSurface() const { return surface_; }
    // Output size in pixels.
    Size pixelSize() const;
    // Returns once the window's pixels are ready to draw into. The software renderer draws straight
    // into the X server's shared memory, and the first write to each of its pages costs a page fault
    // (some 60 ms for a 1080 x 1920 window, all in the first frame): a worker thread touches them
    // while the game starts, and the first frame waits here for it to finish.
    void waitUntilReady();

    // Handles every pending event; returns false once the user asked to quit.
    bool pumpEvents(Engine& engine, const Callbacks& callbacks);
    // Handles one event exactly as if it came from the display; scripts inject their input here so it
    // takes the real path (window coordinates, key mapping, minimise and restore).
    void inject(const SDL_Event& event, Engine& engine, const Callbacks& callbacks) {
        handle(event, engine, callbacks);
    }
    // The window position (SDL's mouse units, origin top-left) of a point in design points.
    void designToWindow(const Engine& engine, Vec2 design, int& x, int& y) const;

private:
    SdlWindow() = default;
    void handle(const SDL_Event& event, Engine& engine, const Callbacks& callbacks);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool mouseDown_ = false;
    bool quit_ = false;
    bool minimized_ = false;
    std::thread warming_; // touching the window's pixels (see waitUntilReady)
};

} // namespace engine
