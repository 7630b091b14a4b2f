#pragma once
// The browser front end: the engine with the GLES renderer on the page's WebGL canvas, the web port
// (the desktop port's analytics log and countdown video, mirrored to the page), Web Audio, touch and
// mouse input (the first finger traces), the back key from Escape and the browser's back gesture,
// settings kept in IndexedDB (shell/storage.js), and the desktop's script language for tests. The frame loop
// runs on the browser's animation frames and draws only when something changed.
#include "apps/desktop/Script.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
class GlesRenderer;
} // namespace engine

namespace game {
class AppDelegate;
}

namespace desktop {
class DesktopPort;
}

namespace web {

class WebAudio;
class WebPlatform;

class WebApp : public desktop::ScriptHost {
public:
    // One frame of the game clock while a script runs, in seconds.
    static constexpr float FRAME = 1.0f / 60.0f;
    // Longest real-time step the game clock takes in one frame, in seconds: a stall (decoding the
    // splash's sheets) still counts, a long one (the tab in the background) does not, as on desktop.
    static constexpr float MAX_STEP = 0.25f;
    // Where the page mounts the packed assets and keeps the player's files.
    static constexpr const char* ASSET_DIR = "/assets";
    static constexpr const char* DATA_DIR = "/data";

    // What the page asks of a session at launch.
    struct Session {
        std::optional<int64_t> clock; // the game's wall clock starts here (seconds since 1970)
        std::string scriptFile;       // run from the first frame, as fast as the page allows
    };

    WebApp();
    ~WebApp() override;
    static WebApp* instance();

    // Creates the WebGL context and the engine and launches the game; false with a logged reason.
    bool start(const Session& session);
    // One animation frame.
    void frame(double nowMs);

    // From the page. A new frame size (rotation, a resized window) resizes the canvas's picture at once;
    // the screen profile is picked again once the size has settled (see refitScreen).
    void resize(int pixelWidth, int pixelHeight);
    void pageHidden();
    void pageShown();
    void pointer(int phase, int id, float cssX, float cssY, float cssWidth, float cssHeight);
    // Runs script text on the game clock (one frame per animation frame, or as fast as the page allows
    // when `fast`); dumps go to the page and the page is told when the script ends.
    void runScript(const std::string& text, bool fast);
    void persist();

    // desktop::ScriptHost
    void touchDown(engine::Vec2 point) override;
    void touchMove(engine::Vec2 point) override;
    void touchUp(engine::Vec2 point) override;
    void backKey() override;
    void screenshot(const std::string& name) override;
    void dump(const std::string& file) override;
    void platform(const std::vector<std::string>& args) override;
    void deepLink(const std::string& link) override;
    void background() override;
    void foreground() override;
    void quit() override;

private:
    void forwardAnalytics();
    // The game ended itself (the back key on the category board): what it has is saved and the page
    // is told, once; a tab has no app to close (see page.js).
    void reportEnded();
    // A stage won is written at once rather than after the game's two-second batching: a tab can be
    // closed or its browser killed at any moment, and a browser write costs no disk seek.
    void storeRaisedProgress();
    // Picks the screen profile for the current frame (the art set chosen at launch stays for the
    // session), sets the design resolution and VGame's screen type and scale, and re-creates the
    // current screen through its own factory so it is laid out for the new design size. A screen on
    // its way out (the splash, a finished or unplayable puzzle, a transition, a pushed scene) is left
    // alone and the screen it hands over to is re-created instead. True when the refit was applied.
    bool refitScreen();

    std::unique_ptr<engine::GlesRenderer> renderer_;
    std::unique_ptr<WebPlatform> platform_;
    std::unique_ptr<WebAudio> audio_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<desktop::DesktopPort> port_;
    std::unique_ptr<game::AppDelegate> app_;
    std::unique_ptr<desktop::ScriptRunner> script_;
    bool scriptFast_ = false;
    bool scriptFailed_ = false;
    bool inBackground_ = false;
    bool endReported_ = false;
    std::map<std::string, int> progress_; // category namespace -> highest stage solved, as last seen
    int activeTouch_ = -1;                // the finger that traces; others are ignored while it is down
    double lastFrameMs_ = 0;
    bool refitPending_ = false; // the frame changed size and the screen is not laid out for it yet
    double resizedAtMs_ = 0;    // when the frame last changed size
    double scriptClockMs_ = 0;
    long analyticsRead_ = 0;     // bytes of the analytics log already sent to the page
    std::string storedSettings_; // the settings text last written to browser storage
};

} // namespace web
