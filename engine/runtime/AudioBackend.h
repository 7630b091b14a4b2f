#pragma once
// What the engine's Audio plays through: SDL_mixer on desktop, a recorder headless.
#include <string>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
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
