#pragma once
// Loads textures by asset path once and keeps them until removed.
#include "engine/base/RefPtr.h"
#include "engine/scene/Texture.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class TextureCache {
public:
    // Looks the path up through FileUtils; logs one line and returns null when missing or undecodable.
    Texture* addImage(const std::string& path);
    // Loads several images at once, reading and decoding them on worker threads (start-up preloading);
    // images already cached are skipped. Failures are logged as addImage does. Returns how many are cached.
    std::size_t addImages(const std::vector<std::string>& paths);
    Texture* getTextureForKey(const std::string& path) const;
    void removeTextureForKey(const std::string& path);
    void removeAllTextures();
    // Bytes of decoded pixels held (for memory reports).
    std::size_t getTotalBytes() const;
    std::size_t getCount() const { return textures_.size(); }

private:
    std::unordered_map<std::string, RefPtr<Texture>> textures_;
};

} // namespace engine
