/*
 * Forwards sound calls to a backend that may be absent, turning asset paths into full paths first;
 * after end() the playback calls do nothing.
 */
#include "engine/runtime/Audio.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/runtime/AudioBackend.h"

namespace engine {

void Audio::setBackend(AudioBackend* backend) {
    backend_ = backend;
    // Covers a backend installed after the lookup was set; setFileLookup() covers the opposite
    // order.
    if (backend_) backend_->setFileLookup(files_);
}

void Audio::setFileLookup(const FileUtils* files) {
    files_ = files;
    if (backend_) backend_->setFileLookup(files_);
}

std::string Audio::resolve(const std::string& path) {
    std::string fullPath = files_ ? files_->fullPathForFilename(path) : FileUtils().fullPathForFilename(path);
    // The insert succeeds only the first time a path is seen, so a missing sound played every
    // second logs once.
    if (fullPath.empty() && reportedMissing_.insert(path).second)
        GT_LOGW("Audio", "sound file not found: %s", path.c_str());
    return fullPath;
}

void Audio::preloadEffect(const std::string& path) {
    if (ended_ || !backend_) return;
    const std::string fullPath = resolve(path);
    if (!fullPath.empty()) backend_->preload(fullPath);
}

unsigned Audio::playEffect(const std::string& path, bool loop, float volume) {
    if (ended_ || !backend_) return 0;
    const std::string fullPath = resolve(path);
    // 0 stands for nothing played, as with the backend's own failures.
    return fullPath.empty() ? 0 : backend_->play(fullPath, loop, volume);
}

void Audio::pauseAll() {
    if (!ended_ && backend_) backend_->pauseAll();
}

void Audio::resumeAll() {
    if (!ended_ && backend_) backend_->resumeAll();
}

void Audio::stopAll() {
    if (!ended_ && backend_) backend_->stopAll();
}

void Audio::end() {
    if (ended_) return;
    // Set for good, so shutdown() is reached at most once.
    ended_ = true;
    if (backend_) backend_->shutdown();
}

} // namespace engine
