#include "apps/web/WebApp.h"

#include "apps/host/LoggingPort.h"
#include "apps/host/SceneDump.h"
#include "apps/web/WebPlatform.h"
#include "apps/web/WebPort.h"
#include "engine/backends/gles/GlesRenderer.h"
#include "engine/backends/web/WebAudio.h"
#include "engine/base/Log.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Texture.h"
#include "game/core/Announcement.h"
#include "game/core/SettingsKeys.h"
#include "game/core/VGame.h"
#include "game/platform/Port.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace web {

namespace {

// Work a fast script may do in one animation frame before the page gets its turn, in milliseconds.
constexpr double FAST_SCRIPT_BUDGET_MS = 30.0;
// Frames between two looks at the screen for the screen reader's copy.
constexpr int MIRROR_EVERY_FRAMES = 10;

// clang-format off
EM_JS(void, gt_js_dump, (const char* json), {
    Module.scriptDumps.push(UTF8ToString(json));
});
EM_JS(void, gt_js_script_done, (int failed), {
    Module.scriptDone(!!failed);
});
EM_JS(void, gt_js_analytics, (const char* line), {
    Module.analytics(UTF8ToString(line));
});
EM_JS(void, gt_js_sync_storage, (void), {
    Module.storage.sync();
});
EM_JS(void, gt_js_no_webgl, (void), {
    Module.noWebGL();
});
EM_JS(void, gt_js_app_ended, (void), {
    Module.appEnded();
});
EM_JS(void, gt_js_design_size, (float width, float height), {
    Module.designSize(width, height);
});
EM_JS(void, gt_js_frame_drawn, (double workMs, int drawCalls, double pixels), {
    Module.frameDrawn(workMs, drawCalls, pixels);
});
EM_JS(void, gt_js_screen, (const char* json), {
    if (window.GlyphTrailA11y) window.GlyphTrailA11y.screen(UTF8ToString(json));
});
EM_JS(void, gt_js_announce, (const char* text), {
    if (window.GlyphTrailA11y) window.GlyphTrailA11y.announce(UTF8ToString(text));
});
EM_JS(void, gt_js_modes, (int reduced, int contrast, int large, int systemReduced, int systemContrast), {
    if (window.GlyphTrailA11y)
        window.GlyphTrailA11y.setModes({reducedMotion: !!reduced, highContrast: !!contrast, largeText: !!large,
                                        systemReducedMotion: !!systemReduced, systemHighContrast: !!systemContrast});
});
// clang-format on

// The player's choice where one is stored, else the system's preference.
bool chosenOr(const engine::SettingsStore& store, const game::keys::BoolKey& key, bool system) {
    return store.hasKey(key.name) ? game::keys::read(store, key) : system;
}

// A picture of the packed assets, named as the texture cache names it (relative to the asset search
// paths): those files stay as they are for the page's life. Sheet frames cut from one
// ("sheet.png#frame"), glyph pages, the downloaded message picture (an absolute path) and made
// pictures are not such files.
bool isPackedImage(const std::string& name) {
    auto endsWith = [&](const char* suffix) {
        const std::size_t length = std::char_traits<char>::length(suffix);
        return name.size() > length && name.compare(name.size() - length, length, suffix) == 0;
    };
    return !name.empty() && name.front() != '/' && name.find('#') == std::string::npos &&
           name.find(':') == std::string::npos && (endsWith(".png") || endsWith(".jpg") || endsWith(".jpeg"));
}

// The script's finger: one id, so the page's rule (the first finger traces) applies to it too.
constexpr int SCRIPT_FINGER = 0;
enum PointerPhase { DOWN = 0, MOVE = 1, UP = 2, CANCEL = 3 };

} // namespace

WebApp::WebApp() = default;

WebApp::~WebApp() {
    script_.reset();
    host_.stop();
}

bool WebApp::start(const host::SessionOptions& session) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = false;
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.premultipliedAlpha = true;
    // The canvas keeps its pixels, so a frame redraws only the part that changed.
    attributes.preserveDrawingBuffer = true;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    // The renderer uses WebGL 1's core alone: asking the browser for each of its extensions, as
    // emscripten does by default, took a quarter of the launch's time before the first frame.
    attributes.enableExtensionsByDefault = false;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        GT_LOGE("web", "this browser gives no WebGL context");
        gt_js_no_webgl();
        return false;
    }
    int width = 0, height = 0;
    emscripten_webgl_get_drawing_buffer_size(context, &width, &height);

    renderer_ = std::make_unique<engine::GlesRenderer>();
    if (!renderer_->isReady()) {
        gt_js_no_webgl();
        return false;
    }
    // WebGL may lose its context at any time; what was uploaded is made again from copies, or, for
    // the packed art (which stays as it is), decoded again from its file.
    renderer_->setKeepPixels(true);
    renderer_->setPixelSource(
        isPackedImage, [this](const std::string& name, int width, int height, std::vector<uint8_t>& rgba) {
            if (!host_.running()) return false;
            engine::Texture::Decoded image =
                engine::Texture::decode(host_.engine().fileUtils().getDataFromFile(name));
            if (!image.error.empty() || image.width != width || image.height != height) return false;
            rgba = std::move(image.rgba);
            return true;
        });
    renderer_->setOutputSize(width, height);
    renderer_->setPartialRedraw(true);
    // Under a dialog or the side menu the scene is copied from one kept picture: a menu's fade then fills
    // the screen once, not with every layer of the scene again.
    renderer_->setTargetsEnabled(true);
    platform_ = std::make_unique<WebPlatform>();
    platform_->setFrameSize(engine::Size(static_cast<float>(width), static_cast<float>(height)));
    audio_ = std::make_unique<WebAudio>();

    // Settings written and analytics lines logged reach the page as they happen.
    host_.onSettingsFlushed = [] { gt_js_sync_storage(); };
    host_.onAnalyticsLine = [](const std::string& line) { gt_js_analytics(line.c_str()); };
    host::Launch launch;
    launch.assetRoot = ASSET_DIR;
    launch.dataDir = DATA_DIR;
    launch.seed = session.seed;
    launch.clock = session.clock;
    launch.renderer = renderer_.get();
    launch.platform = platform_.get();
    launch.audio = audio_.get();
    launch.frame = platform_->getFrameSize();
    const char* reduced = std::getenv("GT_REDUCED_MOTION");
    systemReducedMotion_ = reduced && std::string(reduced) == "1";
    launch.systemReducedMotion = systemReducedMotion_;
    // The page's text size choice (its address's text=large or text=normal), stored like the desktop's.
    if (const char* text = std::getenv("GT_TEXT_SIZE")) {
        const std::string size(text);
        if (size == "large" || size == "normal")
            launch.settings.emplace_back(game::keys::LARGE_TEXT.name, size == "large");
    }
    const char* contrast = std::getenv("GT_HIGH_CONTRAST");
    systemHighContrast_ = contrast && std::string(contrast) == "1";
    launch.systemHighContrast = systemHighContrast_;
    std::string error;
    const bool started = host_.start(launch, error);
    // A damaged stored document has just been set aside: keep the copy and drop the damaged text.
    persist();
    if (!started) {
        GT_LOGE("web", "%s", error.c_str());
        return false;
    }
    port_ = std::make_unique<WebPort>(host_.port(), [this] { host_.platformCallback({"invite-success"}); });
    game::installPort(port_.get());
    // Announcements (a found word, time's up, a finished stage) go to the page's live region.
    host_.engine().eventDispatcher().addEventListenerWithFixedPriority(
        engine::EventListenerCustom::create(game::ANNOUNCE_EVENT,
                                            [this](engine::EventCustom* event) {
                                                gt_js_announce(game::announcedText(event).c_str());
                                                mirror_.heard(host_.engine().getTotalTime());
                                            }),
        1);
    applyAccessModes();
    GT_LOGI("web", "frame %dx%d pixels", width, height);
    fitToDesign(context);
    if (!session.scriptFile.empty()) {
        std::ifstream in(session.scriptFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in) {
            GT_LOGE("web", "cannot read the script %s", session.scriptFile.c_str());
            return false;
        }
        runScript(text.str(), true);
    }
    return true;
}

void WebApp::frame(double nowMs) {
    if (!host_.running()) return;
    engine::Engine& running = host_.engine();
    const double workBegin = emscripten_get_now();
    const unsigned drawnBefore = renderer_->framesDrawn();
    if (lastFrameMs_ == 0) lastFrameMs_ = nowMs;
    if (script_) {
        // The game clock moves in whole frames while a script runs, as on desktop.
        scriptClockMs_ += nowMs - lastFrameMs_;
        const double begin = emscripten_get_now();
        int frames = 0;
        while (script_ && (scriptFast_ ? emscripten_get_now() - begin < FAST_SCRIPT_BUDGET_MS
                                       : (frames == 0 || scriptClockMs_ >= FRAME * 1000.0))) {
            host::ScriptRunner::Step step = script_->beforeFrame(*this);
            if (script_->failed()) scriptFailed_ = true;
            if (step == host::ScriptRunner::Step::Done) {
                script_.reset();
                gt_js_script_done(scriptFailed_ ? 1 : 0);
                break;
            }
            running.tick(FRAME);
            scriptClockMs_ = std::max(0.0, scriptClockMs_ - FRAME * 1000.0);
            ++frames;
        }
    } else if (!host_.inBackground()) {
        const float dt = static_cast<float>(std::min<double>(MAX_STEP, (nowMs - lastFrameMs_) / 1000.0));
        running.tick(dt);
    }
    lastFrameMs_ = nowMs;
    if (running.isEnded()) reportEnded();
    storeRaisedProgress();
    if (renderer_->framesDrawn() != drawnBefore) {
        gt_js_frame_drawn(emscripten_get_now() - workBegin, renderer_->drawCallsLastFrame(),
                          static_cast<double>(renderer_->pixelsRedrawnLastFrame()));
    }
    // The screen reader's copy of the screen, a few times a second, sent only when it changed.
    if (++mirrorFrames_ >= MIRROR_EVERY_FRAMES) {
        mirrorFrames_ = 0;
        if (std::optional<std::string> description = mirror_.poll(running))
            gt_js_screen(description->c_str());
        if (std::optional<std::string> said = mirror_.takeClockSpeech(running.getTotalTime()))
            gt_js_announce(said->c_str());
    }
}

void WebApp::activateControl(int index, const std::string& label) {
    if (!host_.running()) return;
    if (!host::ScreenMirror::activate(index, label))
        GT_LOGI("web", "the screen changed before \"%s\" was pressed; nothing pressed", label.c_str());
    mirrorFrames_ = MIRROR_EVERY_FRAMES; // describe the outcome at the next frame
}

void WebApp::storeRaisedProgress() {
    if (!game::VGame::hasInstance()) return;
    game::VGame* game = game::VGame::getInstance();
    const std::vector<std::string>& categories = game->getCategoryList();
    // Progress is read again only when something is waiting to be written, or to learn the categories
    // once the board has listed them.
    const bool dirty = host_.engine().settings().isDirty();
    if (!dirty && progress_.size() == categories.size()) return;
    bool raised = false;
    for (const std::string& category : categories) {
        const int stage = game->getPosition(category);
        auto [known, added] = progress_.try_emplace(category, stage);
        if (!added && stage > known->second) raised = true;
        known->second = stage;
    }
    if (raised && dirty) game->flushNow();
}

void WebApp::reportEnded() {
    if (endReported_) return;
    endReported_ = true;
    audio_->stopAll();
    host_.saveNow();
    persist();
    GT_LOGI("web", "the game ended");
    gt_js_app_ended();
}

void WebApp::persist() {
    gt_js_sync_storage();
}

void WebApp::fitToDesign(int context) {
    // The page shapes the canvas to the design's aspect; the frame follows its new size.
    const engine::Size design = host_.engine().getDesignResolutionSize();
    gt_js_design_size(design.width, design.height);
    int width = 0, height = 0;
    emscripten_webgl_get_drawing_buffer_size(context, &width, &height);
    resize(width, height);
}

void WebApp::resize(int pixelWidth, int pixelHeight) {
    if (!host_.running() || pixelWidth <= 0 || pixelHeight <= 0) return;
    // The frame keeps the design's aspect (the page fits it), so the same screen is only drawn at another
    // scale: nothing is laid out again and a finger that is tracing keeps tracing.
    const engine::Size frame(static_cast<float>(pixelWidth), static_cast<float>(pixelHeight));
    renderer_->setOutputSize(pixelWidth, pixelHeight);
    platform_->setFrameSize(frame);
    host_.engine().setFrameSize(frame);
    host_.engine().setNeedsRedraw();
}

void WebApp::pageHidden() {
    hidden_ = true;
    host_.enterBackground();
    persist();
}

void WebApp::pageShown() {
    hidden_ = false;
    if (!host_.inBackground() || contextGone_) return;
    lastFrameMs_ = 0; // the hidden time is not game time
    host_.enterForeground();
}

void WebApp::shareFinished(int request, bool shared) {
    if (port_) port_->shareFinished(request, shared);
}

void WebApp::contextLost() {
    if (!host_.running() || contextGone_) return;
    contextGone_ = true;
    renderer_->contextLost();
    GT_LOGW("web", "the WebGL context is lost; the game waits for it to come back");
    host_.enterBackground();
    persist();
}

void WebApp::contextRestored() {
    if (!host_.running() || !contextGone_) return;
    contextGone_ = false;
    if (!renderer_->contextRestored()) {
        GT_LOGE("web", "the WebGL context came back but the game cannot draw in it");
        gt_js_no_webgl();
        return;
    }
    host_.engine().setNeedsRedraw();
    if (!hidden_ && host_.inBackground()) {
        lastFrameMs_ = 0;
        host_.enterForeground();
    }
}

void WebApp::pointer(int phase, int id, float cssX, float cssY, float cssWidth, float cssHeight) {
    if (!host_.running() || script_ || cssWidth <= 0 || cssHeight <= 0) return;
    const engine::Size frame = host_.engine().getFrameSize();
    pointerAt(phase, id, engine::Vec2(cssX * frame.width / cssWidth, cssY * frame.height / cssHeight));
}

void WebApp::pointerAt(int phase, int id, engine::Vec2 pixel) {
    engine::EventDispatcher& events = host_.engine().eventDispatcher();
    const engine::Vec2 point = host_.engine().convertFrameToDesign(pixel);
    if (phase == DOWN) {
        if (activeTouch_ >= 0) return;
        activeTouch_ = id;
        events.dispatchTouchBegan(0, point);
    } else if (id == activeTouch_) {
        if (phase == MOVE) {
            events.dispatchTouchMoved(0, point);
        } else {
            events.dispatchTouchEnded(0, point);
            activeTouch_ = -1;
        }
    }
}

void WebApp::runScript(std::string text, bool fast) {
    // The runner reads the text as the desktop reads a script file, byte for byte: a NUL or a line
    // over the cap stops it with an error. It reads from scriptText_, which outlives it.
    script_.reset();
    scriptText_ = std::move(text);
    std::FILE* stream = scriptText_.empty() ? nullptr : fmemopen(scriptText_.data(), scriptText_.size(), "r");
    if (!stream) {
        if (!scriptText_.empty()) GT_LOGE("web", "the script cannot be read");
        gt_js_script_done(scriptText_.empty() ? 0 : 1);
        return;
    }
    script_ = std::make_unique<host::ScriptRunner>(stream, false, FRAME);
    scriptFast_ = fast;
    scriptFailed_ = false;
    scriptClockMs_ = 0;
}

void WebApp::touchDown(engine::Vec2 point) {
    pointerAt(DOWN, SCRIPT_FINGER, host_.engine().convertDesignToFrame(point));
}

void WebApp::touchMove(engine::Vec2 point) {
    pointerAt(MOVE, SCRIPT_FINGER, host_.engine().convertDesignToFrame(point));
}

void WebApp::touchUp(engine::Vec2 point) {
    pointerAt(UP, SCRIPT_FINGER, host_.engine().convertDesignToFrame(point));
}

void WebApp::backKey() {
    if (!host_.running()) return;
    host_.engine().eventDispatcher().dispatchKeyPressed(engine::KeyCode::BACK);
    host_.engine().eventDispatcher().dispatchKeyReleased(engine::KeyCode::BACK);
}

void WebApp::systemPreferences(bool reducedMotion, bool highContrast) {
    systemReducedMotion_ = reducedMotion;
    systemHighContrast_ = highContrast;
    applyAccessModes();
}

void WebApp::applyAccessModes() {
    if (!host_.running()) return;
    engine::Engine& running = host_.engine();
    const engine::SettingsStore& store = running.settings();
    const bool reduced = chosenOr(store, game::keys::REDUCED_MOTION, systemReducedMotion_);
    const bool contrast = chosenOr(store, game::keys::HIGH_CONTRAST, systemHighContrast_);
    running.setReducedMotion(reduced);
    running.setHighContrast(contrast);
    gt_js_modes(reduced, contrast, game::keys::read(store, game::keys::LARGE_TEXT), systemReducedMotion_,
                systemHighContrast_);
}

void WebApp::setAccessMode(int mode, bool on) {
    static constexpr const game::keys::BoolKey* MODES[] = {
        &game::keys::REDUCED_MOTION, &game::keys::HIGH_CONTRAST, &game::keys::LARGE_TEXT};
    if (!host_.running() || mode < 0 || mode >= static_cast<int>(std::size(MODES))) return;
    game::keys::write(host_.engine().settings(), *MODES[mode], on);
    GT_LOGI("web", "%s %s by the player", MODES[mode]->name, on ? "on" : "off");
    if (game::VGame::hasInstance()) game::VGame::getInstance()->flushNow();
    applyAccessModes();
}

void WebApp::key(engine::KeyCode code) {
    if (!host_.running()) return;
    host_.engine().eventDispatcher().dispatchKeyPressed(code);
    host_.engine().eventDispatcher().dispatchKeyReleased(code);
}

void WebApp::keyEvent(int code, bool released) {
    using engine::KeyCode;
    static constexpr KeyCode KNOWN[] = {KeyCode::BACK,        KeyCode::ESCAPE,   KeyCode::BACKSPACE,
                                        KeyCode::TAB,         KeyCode::BACK_TAB, KeyCode::LEFT_ARROW,
                                        KeyCode::RIGHT_ARROW, KeyCode::UP_ARROW, KeyCode::DOWN_ARROW,
                                        KeyCode::ENTER,       KeyCode::SPACE};
    if (!host_.running()) return;
    for (KeyCode known : KNOWN) {
        if (static_cast<int>(known) != code) continue;
        if (released)
            host_.engine().eventDispatcher().dispatchKeyReleased(known);
        else
            host_.engine().eventDispatcher().dispatchKeyPressed(known);
        return;
    }
}

void WebApp::screenshot(const std::string& name) {
    // The page's tests take screenshots of the canvas themselves.
    GT_LOGI("web", "screenshot %s is taken by the page, not the game", name.c_str());
}

void WebApp::dump(const std::string& /*file*/) {
    gt_js_dump(host::dumpScene(host_.engine()).c_str());
}

void WebApp::platform(const std::vector<std::string>& args) {
    if (!host_.platformCallback(args)) scriptFailed_ = true;
}

void WebApp::deepLink(const std::string& link) {
    host_.deepLink(link);
}

void WebApp::background() {
    pageHidden();
}

void WebApp::foreground() {
    pageShown();
}

void WebApp::quit() {
    GT_LOGI("web", "the script ended the session");
}

} // namespace web
