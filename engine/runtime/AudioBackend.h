#pragma once
// What the engine's Audio plays through: SDL_mixer on desktop, a recorder headless.
#include <string>

namespace engine {

class FileUtils;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // The lookup of the engine this backend is installed in (not owned; null when none), told by its
    // Audio whenever either changes: a backend that names files by their place in the asset tree reads
    // it. The others ignore it.
    virtual void setFileLookup(const FileUtils* /*files*/) {}
    // Full file path; false when it cannot be decoded.
    virtual bool preload(const std::string& fullPath) = 0;
    // Returns a play id (0 on failure).
    virtual unsigned play(const std::string& fullPath, bool loop, float volume) = 0;
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    virtual void stopAll() = 0;
    virtual void shutdown() = 0;
};

} // namespace engine
