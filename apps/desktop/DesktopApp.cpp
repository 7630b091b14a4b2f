#include "apps/desktop/DesktopApp.h"

#include "apps/desktop/Autoplay.h"
#include "apps/host/SceneDump.h"
#include "engine/backends/headless/HeadlessAudio.h"
#include "engine/backends/sdl/SdlAudio.h"
#include "engine/backends/sdl/SdlPlatform.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/backends/sdl/SdlWindow.h"
#include "engine/base/Log.h"
#include "engine/runtime/Engine.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace desktop {

namespace {

double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The last catchable termination signal received (0: none). Set by the handler, read by the frame loop.
volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void onTerminationSignal(int signal) {
    pendingSignal = signal;
}

// SIGTERM, SIGINT and SIGHUP end the program through the frame loop, which saves first. Installed after
// SDL's own handlers so these win (SDL's turn SIGINT and SIGTERM into a quit event but leave SIGHUP
// fatal).
void installTerminationHandlers() {
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocking read of a script line returns to the loop
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

// The asset root as an absolute, normalised path, fixed once at start-up: every full path the engine
// makes from it is then absolute too, whatever the working directory.
std::string absoluteRoot(const std::string& root) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path absolute = fs::absolute(root, ec);
    if (ec) return root;
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool isReadableFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

// An asset root the game can run from: the category list and the splash art of one resolution.
bool hasReadableArt(const std::string& root) {
    namespace fs = std::filesystem;
    const fs::path dir(root);
    return isReadableFile(dir / "data" / "list.json") &&
           (isReadableFile(dir / "w800" / "splash-screen.plist") ||
            isReadableFile(dir / "w1600" / "splash-screen.plist"));
}

std::string findAssets(const std::string& requested) {
    namespace fs = std::filesystem;
    if (!requested.empty()) return requested;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Installed next to the program, or the source tree the program was built from.
    for (fs::path dir = exe.parent_path(); !ec && !dir.empty() && dir != dir.root_path();
         dir = dir.parent_path())
        if (fs::exists(dir / "assets" / "data" / "list.json")) return (dir / "assets").string();
#ifdef GT_DEFAULT_ASSET_DIR
    return GT_DEFAULT_ASSET_DIR;
#else
    return "assets";
#endif
}

} // namespace

DesktopApp::DesktopApp(Options options) : options_(std::move(options)) {}

DesktopApp::~DesktopApp() {
    autoplay_.reset();
    script_.reset();
    host_.stop();
    audio_.reset();
    platform_.reset();
    renderer_.reset();
    window_.reset();
    SDL_Quit();
}

bool DesktopApp::start(std::string& error) {
    namespace fs = std::filesystem;
    if (!options_.headless && !engine::SdlWindow::displayAvailable()) {
        std::printf(
            "glyphtrail: no display found, so the game plays itself headless (--autoplay --headless)\n");
        options_.headless = true;
        if (options_.scriptFile.empty()) {
            options_.autoplay = true;
            if (options_.autoplayStages == 0) {
                options_.autoplayStages = NO_DISPLAY_AUTOPLAY_STAGES;
                std::printf("glyphtrail: playing the first %d stages (--autoplay-stages N plays more)\n",
                            NO_DISPLAY_AUTOPLAY_STAGES);
            }
        }
        if (options_.screenshotsDir.empty()) options_.screenshotsDir = options_.dataDir + "/screenshots";
    }
    std::error_code ec;
    fs::create_directories(options_.dataDir, ec);
    if (ec) {
        error = "cannot create the data directory " + options_.dataDir;
        return false;
    }
    {
        std::string lockError;
        switch (dataLock_.acquire(options_.dataDir, &lockError)) {
        case engine::DataDirLock::Result::Acquired:
            break;
        case engine::DataDirLock::Result::Busy:
            error = "another glyphtrail is already running on the data directory " + options_.dataDir +
                    "; close it first, or give this one its own directory with --data-dir";
            return false;
        case engine::DataDirLock::Result::Failed:
            error = "cannot lock the data directory (" + lockError + ")";
            return false;
        }
    }
    if (!options_.screenshotsDir.empty()) fs::create_directories(options_.screenshotsDir, ec);

    const std::string assets = absoluteRoot(findAssets(options_.assetsDir));
    if (!hasReadableArt(assets)) {
        error = "no readable game art in " + assets +
                " (it needs data/list.json and w800/ or w1600/); give the asset folder with --assets";
        return false;
    }

    engine::SdlWindow::Options windowOptions;
    windowOptions.width = options_.windowWidth;
    windowOptions.height = options_.windowHeight;
    windowOptions.offscreen = options_.headless;
    window_ = engine::SdlWindow::open(windowOptions);
    if (!window_) {
        error = "cannot open a window or an off-screen target";
        return false;
    }
    renderer_ = std::make_unique<engine::SdlRenderer>(window_->renderer(), window_->offscreenSurface());
    renderer_->setPresentOnEndFrame(!window_->isOffscreen());
    platform_ = std::make_unique<engine::SdlPlatform>(window_->window(), window_->pixelSize());
    // Scripted and self-playing sessions record links instead of starting a browser.
    platform_->setLaunchBrowser(!options_.headless && options_.scriptFile.empty() && !options_.autoplay);
    if (options_.headless)
        audio_ = std::make_unique<engine::HeadlessAudio>();
    else
        audio_ = std::make_unique<engine::SdlAudio>();

    host::Launch launch;
    launch.assetRoot = assets;
    launch.dataDir = options_.dataDir;
    launch.seed = options_.seed;
    launch.clock = options_.clock;
    launch.renderer = renderer_.get();
    launch.platform = platform_.get();
    launch.audio = audio_.get();
    launch.frame = window_->pixelSize();
    launch.settings = options_.settings;
    if (!host_.start(launch, error)) return false;
    // The launch (the splash's preloading) ran while the window's pixels were made ready.
    window_->waitUntilReady();
    if (!options_.scriptFile.empty()) {
        std::string scriptError;
        auto runner = host::ScriptRunner::open(options_.scriptFile, FRAME, scriptError);
        if (!runner) {
            error = scriptError;
            return false;
        }
        script_ = std::move(runner);
    }
    if (options_.autoplay) {
        autoplay_ = std::make_unique<Autoplay>(host_.engine(), options_.autoplayStages);
        // Each solved stage is kept as a picture of its completed dialog over the board.
        if (!options_.screenshotsDir.empty())
            autoplay_->onStageSolved = [this](const std::string& category, int stage) {
                screenshot("autoplay-" + category + "-" + std::to_string(stage));
            };
    }
    return true;
}

int DesktopApp::run() {
    std::string error;
    if (!start(error)) {
        std::fprintf(stderr, "glyphtrail: %s\n", error.c_str());
        return 1;
    }
    windowCallbacks_.onBackground = [this] { enterBackground(); };
    windowCallbacks_.onForeground = [this] { enterForeground(); };
    windowCallbacks_.onQuit = [this] { quit_ = true; };
    installTerminationHandlers();
    nextFrameAt_ = nowSeconds();
    while (!quit_ && !host_.engine().isEnded()) {
        if (handleTerminationSignal()) break;
        if (!window_->pumpEvents(host_.engine(), windowCallbacks_)) break;
        if (!runFrame()) break;
        if (!paceRealTime()) break;
    }
    handleTerminationSignal(); // one that arrived while the script ended
    if (host_.running() && !host_.saveNow() && exitCode_ == 0) exitCode_ = 1;
    if (autoplay_ && !options_.screenshotsDir.empty())
        std::printf("glyphtrail: screenshots are in %s\n", options_.screenshotsDir.c_str());
    return exitCode_;
}

bool DesktopApp::handleTerminationSignal() {
    const int signal = pendingSignal;
    if (signal == 0) return false;
    pendingSignal = 0;
    GT_LOGI("desktop", "signal %d: saving and exiting", signal);
    // As on going to the background: whatever is pending is written now, before the program ends.
    enterBackground();
    if (host_.running()) host_.engine().settings().flush();
    quit_ = true;
    exitCode_ = 128 + signal;
    return true;
}

bool DesktopApp::runFrame() {
    bool advance = true;
    if (script_) {
        host::ScriptRunner::Step step = script_->beforeFrame(*this);
        if (script_->failed()) exitCode_ = 1;
        if (step == host::ScriptRunner::Step::Done) {
            script_.reset();
            if (!autoplay_) return false;
        } else if (step == host::ScriptRunner::Step::Hold) {
            advance = false;
        }
    } else if (autoplay_) {
        if (!autoplay_->beforeFrame()) {
            if (autoplay_->failed()) exitCode_ = 1;
            return false;
        }
    }
    if (quit_ || handleTerminationSignal()) return false;
    if (advance) host_.engine().tick(FRAME);
    // Headless, the clock runs as fast as it can: it must not outrun the disk, or a session's game
    // time would say nothing of what is saved. A write lands within the frame that handed it over.
    if (advance && options_.headless) host_.engine().settings().waitForWrites();
    if (options_.printFirstPresent && !firstPresentPrinted_ && renderer_->presentCount() > 0) {
        // On standard output as one line, so a launcher can time exec to first present by its arrival;
        // the monotonic clock is the same for every process, so a log reader can compare it too.
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("first present %.6f\n", static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9);
        std::fflush(stdout);
        firstPresentPrinted_ = true;
    }
    return true;
}

int DesktopApp::restFrames() {
    // Only the player's own input (or a script's wait) can start anything while the screen is still.
    if (autoplay_ || (script_ && script_->secondsOfWait() <= 0)) return 0;
    engine::Engine& engine = host_.engine();
    if (engine.isEnded() || engine.needsRedraw() || engine.textureCache().isLoading()) return 0;
    float seconds = script_ ? std::min(REST_MAX_SECONDS, script_->secondsOfWait()) : REST_MAX_SECONDS;
    if (engine.isAnimating()) seconds = engine.scheduler().secondsUntilNextTimer(seconds);
    // The frame whose step reaches the timer is the one to wake for.
    const int frames = static_cast<int>(std::ceil(seconds / FRAME - 0.01f));
    return frames >= 2 ? frames : 0;
}

bool DesktopApp::paceRealTime() {
    if (options_.headless) return true;
    // Sleep to the next frame: the game clock keeps real time. Input waits in SDL's queue meanwhile (at
    // most one frame); waking early for it would run the clock ahead.
    nextFrameAt_ += FRAME;
    double now = nowSeconds();
    if (nextFrameAt_ < now - 0.25) nextFrameAt_ = now; // after a stall, do not race to catch up
    if (const int frames = restFrames(); frames > 0) {
        // Nothing moves until a timer is due: sleep until its frame or until input arrives, instead of
        // waking every frame. The frames slept through then run at once (nothing in them changes the
        // picture before the timer's), so the game clock still keeps real time and input is handled
        // as soon as it comes.
        const double wakeAt = nextFrameAt_ + (frames - 1) * static_cast<double>(FRAME);
        const int ms = static_cast<int>(std::ceil((wakeAt - now) * 1000.0));
        if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
        now = nowSeconds();
        while (nextFrameAt_ + FRAME <= now) {
            if (quit_ || host_.engine().isEnded() || handleTerminationSignal() || !runFrame()) return false;
            nextFrameAt_ += FRAME;
        }
        return true;
    }
    double wait = nextFrameAt_ - now;
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    return true;
}

void DesktopApp::inject(const SDL_Event& event) {
    window_->inject(event, host_.engine(), windowCallbacks_);
}

void DesktopApp::injectMouse(unsigned type, engine::Vec2 design) {
    int x = 0, y = 0;
    window_->designToWindow(host_.engine(), design, x, y);
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = x;
        event.motion.y = y;
        event.motion.state = SDL_BUTTON_LMASK;
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
    }
    inject(event);
}

void DesktopApp::touchDown(engine::Vec2 point) {
    injectMouse(SDL_MOUSEBUTTONDOWN, point);
}
void DesktopApp::touchMove(engine::Vec2 point) {
    injectMouse(SDL_MOUSEMOTION, point);
}
void DesktopApp::touchUp(engine::Vec2 point) {
    injectMouse(SDL_MOUSEBUTTONUP, point);
}

void DesktopApp::backKey() {
    // Backspace, one of the desktop's two back keys, pressed and let go.
    SDL_Event event{};
    event.key.keysym.sym = SDLK_BACKSPACE;
    event.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    inject(event);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    inject(event);
}

void DesktopApp::key(engine::KeyCode code) {
    // The SDL key the window maps onto `code`, pressed and let go through the window's own mapping.
    struct SdlKey {
        engine::KeyCode code;
        SDL_Keycode sym;
        SDL_Scancode scancode;
        Uint16 modifiers;
    };
    static constexpr SdlKey KEYS[] = {
        {engine::KeyCode::ESCAPE, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE},
        {engine::KeyCode::BACKSPACE, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE},
        {engine::KeyCode::TAB, SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE},
        {engine::KeyCode::BACK_TAB, SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT},
        {engine::KeyCode::LEFT_ARROW, SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE},
        {engine::KeyCode::RIGHT_ARROW, SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE},
        {engine::KeyCode::UP_ARROW, SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE},
        {engine::KeyCode::DOWN_ARROW, SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE},
        {engine::KeyCode::ENTER, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE},
        {engine::KeyCode::SPACE, SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE},
    };
    for (const SdlKey& k : KEYS) {
        if (k.code != code) continue;
        SDL_Event event{};
        event.key.keysym.sym = k.sym;
        event.key.keysym.scancode = k.scancode;
        event.key.keysym.mod = k.modifiers;
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        inject(event);
        event.type = SDL_KEYUP;
        event.key.state = SDL_RELEASED;
        inject(event);
        return;
    }
}

void DesktopApp::screenshot(const std::string& name) {
    if (options_.screenshotsDir.empty()) {
        GT_LOGW("desktop", "screenshot %s skipped: no --screenshots directory", name.c_str());
        return;
    }
    bool present = !window_->isOffscreen();
    renderer_->setPresentOnEndFrame(false);
    host_.engine().drawFrame();
    std::string path = options_.screenshotsDir + "/" + name + ".png";
    renderer_->saveScreenshot(path); // logs when it cannot write
    renderer_->setPresentOnEndFrame(present);
    if (present) renderer_->present();
}

void DesktopApp::dump(const std::string& file) {
    std::string json = host::dumpScene(host_.engine());
    if (file.empty()) {
        std::printf("%s\n", json.c_str());
        std::fflush(stdout);
        return;
    }
    std::ofstream out(file);
    out << json << '\n';
    if (!out) GT_LOGE("desktop", "cannot write the dump %s", file.c_str());
}

void DesktopApp::platform(const std::vector<std::string>& args) {
    if (!host_.platformCallback(args)) exitCode_ = 1;
}

void DesktopApp::deepLink(const std::string& link) {
    host_.deepLink(link);
}

void DesktopApp::background() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_MINIMIZED;
    inject(event);
}

void DesktopApp::foreground() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_RESTORED;
    inject(event);
}

void DesktopApp::enterBackground() {
    host_.enterBackground();
}

void DesktopApp::enterForeground() {
    host_.enterForeground();
}

void DesktopApp::quit() {
    quit_ = true;
}

} // namespace desktop
