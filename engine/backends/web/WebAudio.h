#pragma once
// Sound through Web Audio. Browsers start audio only after a user gesture: files are read when
// preloaded and decoded once the page's first touch has created the audio context; sounds asked
// for before that are skipped (the splash has none).
#include "engine/runtime/AudioBackend.h"

namespace web {

class WebAudio : public engine::AudioBackend {
public:
    bool preload(const std::string& fullPath) override;
    unsigned play(const std::string& fullPath, bool loop, float volume) override;
    void pauseAll() override;
    void resumeAll() override;
    void stopAll() override;
    void shutdown() override;
};

} // namespace web
