// The browser build's entry point and the functions the page calls (shell/page.js).
#include "apps/web/WebApp.h"

#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The page's one game: made by main, it lives as long as the page (the frame loop outlives main).
std::unique_ptr<web::WebApp> page;

web::WebApp* pageApp() {
    return page.get();
}

void animationFrame() {
    if (web::WebApp* app = pageApp()) app->frame(emscripten_get_now());
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void gt_resize(int pixelWidth, int pixelHeight) {
    if (web::WebApp* app = pageApp()) app->resize(pixelWidth, pixelHeight);
}
EMSCRIPTEN_KEEPALIVE void gt_page_hidden() {
    if (web::WebApp* app = pageApp()) app->pageHidden();
}
EMSCRIPTEN_KEEPALIVE void gt_page_shown() {
    if (web::WebApp* app = pageApp()) app->pageShown();
}
// phase: 0 down, 1 move, 2 up, 3 cancel; coordinates in CSS pixels within the canvas.
EMSCRIPTEN_KEEPALIVE void gt_pointer(int phase, int id, float x, float y, float width, float height) {
    if (web::WebApp* app = pageApp()) app->pointer(phase, id, x, y, width, height);
}
EMSCRIPTEN_KEEPALIVE void gt_share_finished(int request, int shared) {
    if (web::WebApp* app = pageApp()) app->shareFinished(request, shared != 0);
}
EMSCRIPTEN_KEEPALIVE void gt_context_lost() {
    if (web::WebApp* app = pageApp()) app->contextLost();
}
EMSCRIPTEN_KEEPALIVE void gt_context_restored() {
    if (web::WebApp* app = pageApp()) app->contextRestored();
}
EMSCRIPTEN_KEEPALIVE void gt_back_key() {
    if (web::WebApp* app = pageApp()) app->backKey();
}
// A button of the page's screen-reader copy: the control's index and label in the last description.
EMSCRIPTEN_KEEPALIVE void gt_activate(int index, const char* label) {
    if (web::WebApp* app = pageApp()) app->activateControl(index, label ? label : "");
}
// 1 when the system asks for reduced motion, for more contrast.
EMSCRIPTEN_KEEPALIVE void gt_system_preferences(int reducedMotion, int highContrast) {
    if (web::WebApp* app = pageApp()) app->systemPreferences(reducedMotion != 0, highContrast != 0);
}
// code: an engine key code; released: 0 pressed, 1 let go.
EMSCRIPTEN_KEEPALIVE void gt_key(int code, int released) {
    if (web::WebApp* app = pageApp()) app->keyEvent(code, released != 0);
}
// The script's text as UTF-8 bytes in the heap, `length` of them (it may hold any byte, a NUL too).
EMSCRIPTEN_KEEPALIVE void gt_run_script(const char* text, int length, int fast) {
    web::WebApp* app = pageApp();
    if (!app) return;
    app->runScript(text && length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string(),
                   fast != 0);
}

} // extern "C"

int main(int argc, char** argv) {
    // The page passes "--seed N", "--clock SECONDS" and "--script FILE" for a repeatable session, read
    // as every front end reads them; the script then runs from the first frame, as fast as it can.
    host::SessionOptions session;
    for (int i = 1; i < argc; ++i) {
        std::string error;
        switch (host::takeSessionOption(argc, argv, i, session, error)) {
        case host::OptionResult::Taken:
            break;
        case host::OptionResult::Bad:
            std::fprintf(stderr, "[warning] web: ignoring an option: %s\n", error.c_str());
            break;
        case host::OptionResult::NotMine:
            std::fprintf(stderr, "[warning] web: ignoring the option %s\n", argv[i]);
            break;
        }
    }
    page = std::make_unique<web::WebApp>();
    if (!page->start(session)) return 1;
    emscripten_set_main_loop(animationFrame, 0, false);
    return 0;
}
