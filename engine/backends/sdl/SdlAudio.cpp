/*
 * Plays sound files through SDL_mixer, decoding each path once and keeping the result in chunks_.
 * The constructor sets open_ only when both the audio subsystem and the device opened, and the
 * public calls test it first, so without a device they do nothing.
 */
#include "engine/backends/sdl/SdlAudio.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

namespace engine {

namespace {
constexpr int MIXER_CHANNEL_COUNT = 16;
}

SdlAudio::SdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        GT_LOGW("audio", "no audio: %s", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        GT_LOGW("audio", "cannot open the audio device: %s", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(MIXER_CHANNEL_COUNT);
    open_ = true;
}

SdlAudio::~SdlAudio() {
    shutdown();
}

Mix_Chunk* SdlAudio::chunk(const std::string& fullPath) {
    auto it = chunks_.find(fullPath);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* loaded = Mix_LoadWAV(fullPath.c_str());
    if (!loaded) GT_LOGE("audio", "cannot decode %s: %s", fullPath.c_str(), Mix_GetError());
    chunks_[fullPath] = loaded; // a failed decode is remembered, so it is logged once
    return loaded;
}

bool SdlAudio::preload(const std::string& fullPath) {
    // Without a device this is true and the file is not touched.
    return !open_ || chunk(fullPath) != nullptr;
}

unsigned SdlAudio::play(const std::string& fullPath, bool loop, float volume) {
    if (!open_) return 0;
    Mix_Chunk* sound = chunk(fullPath);
    if (!sound) return 0;
    // Channel -1 asks for any free one; with all 16 busy the call fails and the sound is dropped.
    // A loop count of -1 repeats until halted.
    int channel = Mix_PlayChannel(-1, sound, loop ? -1 : 0);
    if (channel < 0) return 0;
    // The channel is known only once the sound has started. A volume of 0.5 becomes 64 of 128.
    Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    // A running number from 1, not the channel; 0 means nothing was played.
    return ++plays_;
}

void SdlAudio::pauseAll() {
    if (open_) Mix_Pause(-1);
}

void SdlAudio::resumeAll() {
    if (open_) Mix_Resume(-1);
}

void SdlAudio::stopAll() {
    if (open_) Mix_HaltChannel(-1);
}

void SdlAudio::shutdown() {
    if (!open_) return;
    // Channels read the chunks while playing, so they stop before the chunks are freed.
    Mix_HaltChannel(-1);
    for (auto& [path, sound] : chunks_)
        if (sound) Mix_FreeChunk(sound);
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

} // namespace engine
