#pragma once
// The browser front end: the host's game on the GLES renderer over the page's WebGL canvas, the
// logging port (its analytics lines mirrored to the page), Web Audio, touch and mouse input (the first
// finger traces), the back key from Escape and the browser's back gesture, settings kept in IndexedDB
// (shell/storage.js), and the host's script language for tests, whose input takes the page's own input path.
// The frame loop runs on the browser's animation frames and draws only when something changed.
#include "apps/host/Host.h"
#include "apps/host/ScreenMirror.h"
#include "apps/host/Script.h"
#include "apps/host/SessionOptions.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GlesRenderer;
} // namespace engine

namespace web {

class WebAudio;
class WebPlatform;
class WebPort;

class WebApp : public host::ScriptHost {
public:
    // One frame of the game clock while a script runs, in seconds.
    static constexpr float FRAME = 1.0f / 60.0f;
    // Longest real-time step the game clock takes in one frame, in seconds: a stall (decoding the
    // splash's sheets) still counts, a long one (the tab in the background) does not, as on desktop.
    static constexpr float MAX_STEP = 0.25f;
    // Where the page mounts the packed assets and keeps the player's files.
    static constexpr const char* ASSET_DIR = "/assets";
    static constexpr const char* DATA_DIR = "/data";

    WebApp();
    ~WebApp() override;
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // Creates the WebGL context and launches the game; false with a logged reason. The session's
    // script (if any) runs from the first frame, as fast as the page allows.
    bool start(const host::SessionOptions& session);
    // One animation frame.
    void frame(double nowMs);

    // From the page. A new frame size (rotation, a resized window): the page keeps the design's aspect,
    // so the running screen is drawn at the new scale as it is (the profile picked at launch stays).
    void resize(int pixelWidth, int pixelHeight);
    void pageHidden();
    void pageShown();
    // The canvas's WebGL context was lost (the page prevented the default, so the browser may give it
    // back) and restored: the game pauses as in the background, then every texture is made again and
    // the frame drawn whole, the game where it was.
    void contextLost();
    void contextRestored();
    // The page's answer to a share the port asked for (see WebPort).
    void shareFinished(int request, bool shared);
    // A finger or the mouse (phase 0 down, 1 move, 2 up, 3 cancel) in CSS pixels within the canvas;
    // ignored while a script runs.
    void pointer(int phase, int id, float cssX, float cssY, float cssWidth, float cssHeight);
    // A key from the page (an engine key code); codes the game has no use for are ignored.
    void keyEvent(int code, bool released);
    // The page's media queries changed (prefers-reduced-motion, prefers-contrast, forced-colors).
    void systemPreferences(bool reducedMotion, bool highContrast);
    // A button of the page's screen-reader copy was pressed: control `index`, read as `label`.
    void activateControl(int index, const std::string& label);
    // Runs script text on the game clock (one frame per animation frame, or as fast as the page allows
    // when `fast`); dumps go to the page and the page is told when the script ends.
    void runScript(std::string text, bool fast);
    void persist();

    // host::ScriptHost: a script's input goes through pointerAt(), backKey(), pageHidden() and
    // pageShown(), as the page's does.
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

private:
    // The page's and the script's pointer input, at a frame pixel (origin top-left).
    void pointerAt(int phase, int id, engine::Vec2 pixel);
    // The game ended itself (the back key on the category board): what it has is saved and the page
    // is told, once; a tab has no app to close (see page.js).
    void reportEnded();
    // A stage won is written at once rather than after the game's two-second batching: a tab can be
    // closed or its browser killed at any moment, and a browser write costs no disk seek.
    void storeRaisedProgress();
    // Has the page fit the canvas to the design's aspect picked at launch and takes its new size.
    void fitToDesign(int context);

    std::unique_ptr<engine::GlesRenderer> renderer_;
    std::unique_ptr<WebPlatform> platform_;
    std::unique_ptr<WebAudio> audio_;
    host::Host host_;
    std::unique_ptr<WebPort> port_; // over the host's logging port, installed while the game runs
    std::string scriptText_;        // what script_ reads
    std::unique_ptr<host::ScriptRunner> script_;
    bool scriptFast_ = false;
    bool scriptFailed_ = false;
    int activeTouch_ = -1; // the finger that traces; others are ignored while it is down
    bool endReported_ = false;
    bool hidden_ = false;                 // the page is hidden
    bool contextGone_ = false;            // the WebGL context is lost
    std::map<std::string, int> progress_; // category namespace -> highest stage solved, as last seen
    double lastFrameMs_ = 0;
    host::ScreenMirror mirror_;
    int mirrorFrames_ = 0;
    double scriptClockMs_ = 0;
};

} // namespace web
