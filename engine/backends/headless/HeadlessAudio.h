#pragma once
// An audio backend that records what was played, paused and resumed.
#include "engine/runtime/AudioBackend.h"

#include <string>
#include <vector>

namespace engine {

class HeadlessAudio : public AudioBackend {
public:
    // Names are made relative to this lookup's search paths (the engine's, told by its Audio).
    void setFileLookup(const FileUtils* files) override { files_ = files; }
    bool preload(const std::string& fullPath) override;
    unsigned play(const std::string& fullPath, bool loop, float volume) override;
    void pauseAll() override {
        paused_ = true;
        ++pauseCount_;
    }
    void resumeAll() override {
        paused_ = false;
        ++resumeCount_;
    }
    void stopAll() override {}
    void shutdown() override { shutDown_ = true; }

    // Played files as asset-relative names when they came from the asset tree ("sounds/Click.mp3").
    const std::vector<std::string>& played() const { return played_; }
    const std::vector<std::string>& preloaded() const { return preloaded_; }
    void clear() { played_.clear(); }
    bool isPaused() const { return paused_; }
    int pauseCount() const { return pauseCount_; }
    int resumeCount() const { return resumeCount_; }
    bool isShutDown() const { return shutDown_; }

private:
    std::vector<std::string> played_, preloaded_;
    const FileUtils* files_ = nullptr; // not owned
    unsigned nextId_ = 1;
    bool paused_ = false, shutDown_ = false;
    int pauseCount_ = 0, resumeCount_ = 0;
};

} // namespace engine
