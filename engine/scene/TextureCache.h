#pragma once
// Loads textures by asset path once and keeps them until removed. When the engine has a renderer, each
// texture is created in it right after decoding (and the decoded pixels freed), so no frame pays for an
// upload at first draw; without one, the first draw creates it.
#include "engine/base/RefPtr.h"
#include "engine/scene/SceneContext.h"
#include "engine/scene/Texture.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class TextureCache {
public:
    // Images decoded ahead go up to the backend at most this many bytes of texture a tick (4 a pixel,
    // what the backend writes whatever the source), large ones in bands of rows where the backend
    // takes bands, so that neither a batch arriving at once nor one large picture makes a long frame.
    // On the software path a band of this size costs about 1-2 ms.
    static constexpr std::size_t UPLOAD_BYTES_PER_TICK = 2u << 20;

    TextureCache();
    ~TextureCache(); // waits for images still decoding
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    // The engine whose file lookup finds the images, whose renderer gets the textures and whose
    // scheduler calls addImagesAsync's `done` (the engine sets it; not owned). Without one nothing loads.
    void setContext(SceneContext* context) { context_ = context; }

    // Looks the path up through FileUtils; logs one line and returns null when missing or undecodable.
    // An image already on its way (addImagesAsync) is waited for, not decoded again.
    Texture* addImage(const std::string& path);
    // Loads several images at once, reading and decoding them on worker threads (start-up preloading);
    // images already cached are skipped. Failures are logged as addImage does. Returns how many are cached.
    std::size_t addImages(const std::vector<std::string>& paths);
    // Starts reading and decoding the images on worker threads and returns at once; they join the cache
    // (and get their textures) on the main thread at the start of a later tick, after which `done` runs.
    // For what the next screen needs. Failures are logged then, as addImage does.
    void addImagesAsync(const std::vector<std::string>& paths, std::function<void()> done = {});
    // Whether images of addImagesAsync are still on their way.
    bool isLoading() const { return !batches_.empty(); }
    // Whether a batch is waiting for a file that is still arriving (the browser build writes the art's
    // files as they download, each an empty placeholder until then); never on other platforms. Waiting
    // for all (adoptDecoded(true)) then reads such files as missing, so a caller waits for this first.
    bool isAwaitingFiles() const;
    // Adds the images whose decoding has finished (the engine calls this each tick), within the upload
    // budget above; `wait` waits for all and sends them up whole (a hand-over that needs them now).
    void adoptDecoded(bool wait = false);
    // For tests: waits for the worker threads' decoding but adopts nothing (ticks do, in their budget).
    void finishDecodingForTest();

    Texture* getTextureForKey(const std::string& path) const;
    void removeTextureForKey(const std::string& path);
    void removeAllTextures();
    // Bytes of decoded pixels held (for memory reports).
    std::size_t getTotalBytes() const;
    std::size_t getCount() const { return textures_.size(); }
    // Seconds the main thread spent reading and decoding images so far (addImage and waits), for
    // benchmarks that say where a frame's time went.
    double mainThreadDecodeSeconds() const { return mainThreadDecodeSeconds_; }

private:
    struct Batch;
    // Decoded pixels into the cache, with the texture created when a renderer is installed.
    void adopt(const std::string& path, Texture::Decoded& image);
    bool isPending(const std::string& path) const;
    FileUtils* fileLookup() const;

    std::unordered_map<std::string, RefPtr<Texture>> textures_;
    std::vector<std::unique_ptr<Batch>> batches_;
    double mainThreadDecodeSeconds_ = 0;
    SceneContext* context_ = nullptr;
};

} // namespace engine
