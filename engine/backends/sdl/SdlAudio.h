#pragma once
// Sound effects through SDL_mixer. When no audio device can be opened it stays silent (one log line).
#include "engine/runtime/AudioBackend.h"

#include <string>
#include <unordered_map>

struct Mix_Chunk;

namespace engine {

class SdlAudio : public AudioBackend {
public:
    SdlAudio();
    ~SdlAudio() override;

    bool preload(const std::string& fullPath) override;
    unsigned play(const std::string& fullPath, bool loop, float volume) override;
    void pauseAll() override;
    void resumeAll() override;
    void stopAll() override;
    void shutdown() override;
    bool isOpen() const { return open_; }

private:
    Mix_Chunk* chunk(const std::string& fullPath);

    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    bool open_ = false;
    unsigned plays_ = 0;
};

} // namespace engine
