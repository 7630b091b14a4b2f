#pragma once
// The glyphtrail program: the engine with the SDL backend (a window, or off-screen), the desktop port
// of the platform layer, the game's application object, and the script and autoplay drivers.
#include "apps/desktop/Options.h"
#include "apps/host/Host.h"
#include "apps/host/Script.h"
#include "engine/backends/sdl/SdlWindow.h"
#include "engine/runtime/DataDirLock.h"

#include <memory>
#include <string>

namespace engine {
class AudioBackend;
class SdlPlatform;
class SdlRenderer;
} // namespace engine

namespace desktop {

class Autoplay;

class DesktopApp : public host::ScriptHost {
public:
    // One frame of the game clock, in seconds.
    static constexpr float FRAME = 1.0f / 60.0f;
    // Without a display the program shows what it can do by playing this many stages by itself.
    static constexpr int NO_DISPLAY_AUTOPLAY_STAGES = 5;
    // The longest the window loop sleeps while nothing moves (work handed over by other threads, such
    // as a finished download, waits at most this long).
    static constexpr float REST_MAX_SECONDS = 0.25f;

    explicit DesktopApp(Options options);
    ~DesktopApp() override;

    // Runs until the player quits, the script or autoplay ends, or the game ends itself; the exit code
    // (1 also when the last changes to the settings could not be saved).
    int run();

    // host::ScriptHost
    void touchDown(engine::Vec2 point) override;
    void touchMove(engine::Vec2 point) override;
    void touchUp(engine::Vec2 point) override;
    void backKey() override;
    void key(engine::KeyCode code) override;
    void screenshot(const std::string& name) override;
    void dump(const std::string& file) override;
    void platform(const std::vector<std::string>& args) override;
    void deepLink(const std::string& link) override;
    void background() override;
    void foreground() override;
    void quit() override;

    engine::Engine& engine() { return host_.engine(); }

private:
    bool start(std::string& error);
    // The script's or autoplay's step and one tick of the game clock; false when the run is over.
    bool runFrame();
    // Waits for the next frame's time, or longer while the screen is still; false when the run is over.
    bool paceRealTime();
    // Frames the loop may sleep through from now: none while anything moves or the script acts.
    int restFrames();
    // What minimising and restoring the window do.
    void enterBackground();
    void enterForeground();
    // Script input goes through the window's own event handling, as the player's would.
    void inject(const SDL_Event& event);
    void injectMouse(unsigned type, engine::Vec2 design);
    // True (after saving) when SIGTERM, SIGINT or SIGHUP asked the program to end.
    bool handleTerminationSignal();

    Options options_;
    // Held for the whole run: the data directory is this program's alone.
    engine::DataDirLock dataLock_;
    std::unique_ptr<engine::SdlWindow> window_;
    engine::SdlWindow::Callbacks windowCallbacks_;
    std::unique_ptr<engine::SdlRenderer> renderer_;
    bool firstPresentPrinted_ = false;
    std::unique_ptr<engine::SdlPlatform> platform_;
    std::unique_ptr<engine::AudioBackend> audio_;
    host::Host host_;
    std::unique_ptr<host::ScriptRunner> script_;
    std::unique_ptr<Autoplay> autoplay_;
    bool quit_ = false;
    int exitCode_ = 0;
    double nextFrameAt_ = 0;
};

} // namespace desktop
