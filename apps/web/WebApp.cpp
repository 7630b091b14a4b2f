#include "apps/web/WebApp.h"

#include "apps/desktop/DesktopPort.h"
#include "apps/desktop/PlatformCallbacks.h"
#include "apps/desktop/SceneDump.h"
#include "apps/web/WebAudio.h"
#include "apps/web/WebPlatform.h"
#include "engine/backends/gles/GlesRenderer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/events/EventKeyboard.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Scene.h"
#include "game/app/AppDelegate.h"
#include "game/core/ScreenProfile.h"
#include "game/core/VGame.h"
#include "game/platform/Handlers.h"
#include "game/platform/Port.h"
#include "game/play/GameScene.h"
#include "game/scenes/HomeScene.h"
#include "game/scenes/PrivacyScene.h"
#include "game/scenes/StageSelectScene.h"
#include "game/scenes/StatsScene.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>

namespace web {

namespace {

WebApp* theApp = nullptr;

// Work a fast script may do in one animation frame before the page gets its turn, in milliseconds.
constexpr double FAST_SCRIPT_BUDGET_MS = 30.0;
// How long the frame size must stay put before the screen is laid out again, in milliseconds: a
// rotation or a window dragged wider sends several sizes in a row.
constexpr double RESIZE_SETTLE_MS = 150.0;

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
EM_JS(void, gt_js_app_ended, (void), {
    Module.appEnded();
});
EM_JS(void, gt_js_frame_drawn, (double workMs, int drawCalls), {
    Module.frameDrawn(workMs, drawCalls);
});
// clang-format on

// "/data/settings.json"'s change stamp, so browser storage is written only after a flush.
std::string settingsStamp() {
    struct stat info {};
    if (::stat((std::string(WebApp::DATA_DIR) + "/settings.json").c_str(), &info) != 0) return "none";
    return std::to_string(info.st_mtime) + ":" + std::to_string(info.st_size) + ":" +
           std::to_string(info.st_ino);
}

} // namespace

WebApp::WebApp() {
    theApp = this;
}

WebApp::~WebApp() {
    script_.reset();
    app_.reset();
    game::VGame::destroyInstance();
    game::VGame::setTimeSource({});
    game::installPort(nullptr);
    port_.reset();
    engine_.reset();
    theApp = nullptr;
}

WebApp* WebApp::instance() {
    return theApp;
}

bool WebApp::start(const Session& session) {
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
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        GT_LOGE("web", "this browser gives no WebGL context");
        return false;
    }
    int width = 0, height = 0;
    emscripten_webgl_get_drawing_buffer_size(context, &width, &height);

    renderer_ = std::make_unique<engine::GlesRenderer>();
    if (!renderer_->isReady()) return false;
    renderer_->setOutputSize(width, height);
    renderer_->setPartialRedraw(true);
    platform_ = std::make_unique<WebPlatform>();
    platform_->setFrameSize(engine::Size(static_cast<float>(width), static_cast<float>(height)));
    audio_ = std::make_unique<WebAudio>();

    engine_ = std::make_unique<engine::Engine>();
    engine_->fileUtils().setSearchPaths({ASSET_DIR});
    engine_->fileUtils().setWritablePath(std::string(DATA_DIR) + "/");
    engine_->settings().load(std::string(DATA_DIR) + "/settings.json");
    engine_->setRenderer(renderer_.get());
    engine_->setPlatform(platform_.get());
    engine_->setFrameSize(platform_->getFrameSize());
    engine_->audio().setBackend(audio_.get());
    // A damaged stored document has just been set aside: keep the copy and drop the damaged text.
    persist();

    port_ = std::make_unique<desktop::DesktopPort>(*engine_, std::string(DATA_DIR) + "/analytics.jsonl");
    game::installPort(port_.get());
    if (session.clock) {
        const int64_t startAt = *session.clock;
        engine::Engine* clockEngine = engine_.get();
        game::VGame::setTimeSource([startAt, clockEngine] {
            return static_cast<int>(startAt + static_cast<int64_t>(clockEngine->getTotalTime()));
        });
    }
    app_ = std::make_unique<game::AppDelegate>();
    app_->initGLContextAttrs();
    if (!app_->applicationDidFinishLaunching()) {
        GT_LOGE("web", "the game did not start");
        return false;
    }
    GT_LOGI("web", "frame %dx%d pixels", width, height);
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
    if (!engine_) return;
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
            desktop::ScriptRunner::Step step = script_->beforeFrame(*this);
            if (script_->failed()) scriptFailed_ = true;
            if (step == desktop::ScriptRunner::Step::Done) {
                script_.reset();
                gt_js_script_done(scriptFailed_ ? 1 : 0);
                break;
            }
            engine_->tick(FRAME);
            scriptClockMs_ = std::max(0.0, scriptClockMs_ - FRAME * 1000.0);
            ++frames;
        }
    } else if (!inBackground_) {
        const float dt = static_cast<float>(std::min<double>(MAX_STEP, (nowMs - lastFrameMs_) / 1000.0));
        engine_->tick(dt);
    }
    lastFrameMs_ = nowMs;
    if (engine_->isEnded()) reportEnded();
    storeRaisedProgress();
    if (refitPending_ && !inBackground_ && emscripten_get_now() - resizedAtMs_ >= RESIZE_SETTLE_MS &&
        refitScreen()) {
        refitPending_ = false;
    }
    if (renderer_->framesDrawn() != drawnBefore) {
        gt_js_frame_drawn(emscripten_get_now() - workBegin, renderer_->drawCallsLastFrame());
    }
    forwardAnalytics();
    const std::string stamp = settingsStamp();
    if (stamp != storedSettings_) {
        storedSettings_ = stamp;
        gt_js_sync_storage();
    }
}

void WebApp::storeRaisedProgress() {
    if (!game::VGame::hasInstance()) return;
    game::VGame* game = game::VGame::getInstance();
    const std::vector<std::string>& categories = game->getCategoryList();
    // Progress is read again only when something is waiting to be written, or to learn the categories
    // once the board has listed them.
    const bool dirty = engine_->settings().isDirty();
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
    if (game::VGame::hasInstance()) game::VGame::getInstance()->flushNow();
    engine_->settings().flush();
    forwardAnalytics();
    persist();
    GT_LOGI("web", "the game ended");
    gt_js_app_ended();
}

void WebApp::persist() {
    storedSettings_ = settingsStamp();
    gt_js_sync_storage();
}

void WebApp::forwardAnalytics() {
    std::ifstream in(std::string(DATA_DIR) + "/analytics.jsonl", std::ios::binary);
    if (!in) return;
    in.seekg(analyticsRead_);
    std::string line;
    while (std::getline(in, line)) {
        if (in.eof()) break; // a line still being written
        analyticsRead_ += static_cast<long>(line.size()) + 1;
        gt_js_analytics(line.c_str());
    }
}

void WebApp::resize(int pixelWidth, int pixelHeight) {
    if (!engine_ || pixelWidth <= 0 || pixelHeight <= 0) return;
    const engine::Size frame(static_cast<float>(pixelWidth), static_cast<float>(pixelHeight));
    renderer_->setOutputSize(pixelWidth, pixelHeight);
    platform_->setFrameSize(frame);
    engine_->setFrameSize(frame);
    engine_->setNeedsRedraw();
    // A finger that was down when the frame turned is let go where it was.
    if (activeTouch_ >= 0) {
        engine_->eventDispatcher().dispatchTouchCancelled(0, engine::Vec2());
        activeTouch_ = -1;
    }
    refitPending_ = true;
    resizedAtMs_ = emscripten_get_now();
}

bool WebApp::refitScreen() {
    engine::Scene* scene = engine_->getRunningScene();
    if (!scene || engine_->isInTransition() || engine_->sceneStackSize() != 1 || scene->getChildren().empty())
        return false;
    engine::Node* root = scene->getChildren().front().get();
    const engine::Size frame = engine_->getFrameSize();
    const game::ScreenProfile profile = game::selectScreenProfileForFrame(frame.width, frame.height);
    const engine::Size design = engine_->getDesignResolutionSize();
    game::VGame* game = game::VGame::getInstance();
    if (design.width == profile.designWidth && design.height == profile.designHeight && game &&
        game->getScreenType() == profile.screenType && game->getScale() == profile.scale) {
        return true; // back to the shape the screen was laid out for
    }
    // The screens that can be made again from what they show; each factory is the game's own path to
    // that screen. A puzzle starts its stage again (its board and countdown are not kept).
    std::function<engine::Scene*()> remake;
    if (dynamic_cast<game::HomeScene*>(root)) {
        remake = [] { return game::HomeScene::createScene(); };
    } else if (auto* stages = dynamic_cast<game::StageSelectScene*>(root)) {
        remake = [category = stages->getCategoryName()] {
            return game::StageSelectScene::createScene(category);
        };
    } else if (auto* play = dynamic_cast<game::GameScene*>(root)) {
        if (play->isPuzzleCompleted() || play->isUnplayable()) return false;
        remake = [category = play->getCategoryName(), stage = play->getStage()] {
            return game::GameScene::createScene(category, stage);
        };
    } else if (dynamic_cast<game::StatsScene*>(root)) {
        remake = [] { return game::StatsScene::createScene(); };
    } else if (auto* privacy = dynamic_cast<game::PrivacyScene*>(root)) {
        remake = [consent = privacy->getShowConsentPage()] {
            return game::PrivacyScene::createScene(consent);
        };
    } else {
        return false; // the splash: the board it hands over to is laid out instead
    }
    engine_->setDesignResolutionSize(profile.designWidth, profile.designHeight);
    if (game) {
        game->setScreenType(profile.screenType);
        game->setScale(profile.scale);
    }
    GT_LOGI("web", "frame %gx%g pixels: screen type %d, design %gx%g", double(frame.width),
            double(frame.height), profile.screenType, double(profile.designWidth),
            double(profile.designHeight));
    if (engine::Scene* again = remake()) {
        engine_->replaceScene(again);
    } else {
        GT_LOGE("web", "the screen could not be laid out again for the new frame");
    }
    engine_->setNeedsRedraw();
    return true;
}

void WebApp::pageHidden() {
    background();
    persist();
}

void WebApp::pageShown() {
    foreground();
}

void WebApp::pointer(int phase, int id, float cssX, float cssY, float cssWidth, float cssHeight) {
    if (!engine_ || script_ || cssWidth <= 0 || cssHeight <= 0) return;
    const engine::Size frame = engine_->getFrameSize();
    const engine::Vec2 point = engine_->convertFrameToDesign(
        engine::Vec2(cssX * frame.width / cssWidth, cssY * frame.height / cssHeight));
    enum { DOWN = 0, MOVE = 1, UP = 2, CANCEL = 3 };
    if (phase == DOWN) {
        if (activeTouch_ >= 0) return;
        activeTouch_ = id;
        touchDown(point);
    } else if (id == activeTouch_) {
        if (phase == MOVE) {
            touchMove(point);
        } else {
            touchUp(point);
            activeTouch_ = -1;
        }
    }
}

void WebApp::runScript(const std::string& text, bool fast) {
    std::FILE* stream = fmemopen(nullptr, text.size() + 1, "w+");
    if (!stream) return;
    std::fwrite(text.data(), 1, text.size(), stream);
    std::rewind(stream);
    script_ = std::make_unique<desktop::ScriptRunner>(stream, false, FRAME);
    scriptFast_ = fast;
    scriptFailed_ = false;
    scriptClockMs_ = 0;
}

void WebApp::touchDown(engine::Vec2 point) {
    engine_->eventDispatcher().dispatchTouchBegan(0, point);
}

void WebApp::touchMove(engine::Vec2 point) {
    engine_->eventDispatcher().dispatchTouchMoved(0, point);
}

void WebApp::touchUp(engine::Vec2 point) {
    engine_->eventDispatcher().dispatchTouchEnded(0, point);
}

void WebApp::backKey() {
    if (!engine_) return;
    engine_->eventDispatcher().dispatchKeyPressed(engine::KeyCode::BACK);
    engine_->eventDispatcher().dispatchKeyReleased(engine::KeyCode::BACK);
}

void WebApp::screenshot(const std::string& name) {
    // The page's tests take screenshots of the canvas themselves.
    GT_LOGI("web", "screenshot %s is taken by the page, not the game", name.c_str());
}

void WebApp::dump(const std::string& /*file*/) {
    gt_js_dump(desktop::dumpScene(*engine_).c_str());
}

void WebApp::platform(const std::vector<std::string>& args) {
    if (!desktop::runPlatformCallback(args)) scriptFailed_ = true;
}

void WebApp::deepLink(const std::string& link) {
    game::handleDDNADeepLink(link.c_str());
}

void WebApp::background() {
    if (inBackground_ || !app_) return;
    inBackground_ = true;
    app_->applicationDidEnterBackground();
}

void WebApp::foreground() {
    if (!inBackground_ || !app_) return;
    inBackground_ = false;
    lastFrameMs_ = 0; // the hidden time is not game time
    app_->applicationWillEnterForeground();
}

void WebApp::quit() {
    GT_LOGI("web", "the script ended the session");
}

} // namespace web
