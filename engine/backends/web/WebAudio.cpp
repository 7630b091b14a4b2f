#include "engine/backends/web/WebAudio.h"

#include <emscripten.h>

namespace web {

namespace {
// The page's audio state lives in Module.audio (shell/page.js): the context, the decoded buffers by
// path, and the playing sources.
// clang-format off
EM_JS(int, gt_js_audio_preload, (const char* path), {
    return Module.audio ? Module.audio.preload(UTF8ToString(path)) : 0;
});
EM_JS(unsigned, gt_js_audio_play, (const char* path, int loop, float volume), {
    return Module.audio ? Module.audio.play(UTF8ToString(path), !!loop, volume) : 0;
});
EM_JS(void, gt_js_audio_pause, (int pause), {
    if (Module.audio) Module.audio.pause(!!pause);
});
EM_JS(void, gt_js_audio_stop, (void), {
    if (Module.audio) Module.audio.stop();
});
// clang-format on
} // namespace

bool WebAudio::preload(const std::string& fullPath) {
    return gt_js_audio_preload(fullPath.c_str()) != 0;
}

unsigned WebAudio::play(const std::string& fullPath, bool loop, float volume) {
    return gt_js_audio_play(fullPath.c_str(), loop ? 1 : 0, volume);
}

void WebAudio::pauseAll() {
    gt_js_audio_pause(1);
}

void WebAudio::resumeAll() {
    gt_js_audio_pause(0);
}

void WebAudio::stopAll() {
    gt_js_audio_stop();
}

void WebAudio::shutdown() {
    gt_js_audio_stop();
}

} // namespace web
