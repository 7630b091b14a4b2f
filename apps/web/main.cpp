// The browser build's entry point and the functions the page calls (shell/page.js).
#include "apps/web/WebApp.h"

#include "engine/base/Random.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void animationFrame() {
    if (web::WebApp* app = web::WebApp::instance()) app->frame(emscripten_get_now());
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void gt_resize(int pixelWidth, int pixelHeight) {
    if (web::WebApp* app = web::WebApp::instance()) app->resize(pixelWidth, pixelHeight);
}
EMSCRIPTEN_KEEPALIVE void gt_page_hidden() {
    if (web::WebApp* app = web::WebApp::instance()) app->pageHidden();
}
EMSCRIPTEN_KEEPALIVE void gt_page_shown() {
    if (web::WebApp* app = web::WebApp::instance()) app->pageShown();
}
// phase: 0 down, 1 move, 2 up, 3 cancel; coordinates in CSS pixels within the canvas.
EMSCRIPTEN_KEEPALIVE void gt_pointer(int phase, int id, float x, float y, float width, float height) {
    if (web::WebApp* app = web::WebApp::instance()) app->pointer(phase, id, x, y, width, height);
}
EMSCRIPTEN_KEEPALIVE void gt_back_key() {
    if (web::WebApp* app = web::WebApp::instance()) app->backKey();
}
// code: an engine key code; released: 0 pressed, 1 let go.
EMSCRIPTEN_KEEPALIVE void gt_key(int code, int released) {
    if (web::WebApp* app = web::WebApp::instance()) app->keyEvent(code, released != 0);
}
EMSCRIPTEN_KEEPALIVE void gt_run_script(const char* text, int fast) {
    if (web::WebApp* app = web::WebApp::instance()) app->runScript(text ? text : "", fast != 0);
}

} // extern "C"

int main(int argc, char** argv) {
    // The page passes "--seed N", "--clock SECONDS" and "--script FILE" for a repeatable session, as
    // the desktop program takes them; the script then runs from the first frame, as fast as it can.
    web::WebApp::Session session;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        char* end = nullptr;
        const unsigned long number = std::strtoul(value, &end, 10);
        const bool isNumber = end != value && *end == '\0';
        if (option == "--seed" && isNumber) {
            engine::seedRandom(static_cast<uint32_t>(number));
        } else if (option == "--clock" && isNumber && number <= 2147483647ul) {
            session.clock = static_cast<int64_t>(number);
        } else if (option == "--script") {
            session.scriptFile = value;
        } else {
            std::fprintf(stderr, "[warning] web: ignoring the option %s %s\n", option.c_str(), value);
        }
    }
    static web::WebApp app;
    if (!app.start(session)) return 1;
    emscripten_set_main_loop(animationFrame, 0, false);
    return 0;
}
