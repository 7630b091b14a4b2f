#include "engine/scene/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/runtime/Engine.h"

namespace engine {

Texture* TextureCache::addImage(const std::string& path) {
    if (Texture* cached = getTextureForKey(path)) return cached;
    Engine* engine = Engine::current();
    if (!engine || path.empty()) {
        GT_LOGE("TextureCache", "cannot load image '%s'", path.c_str());
        return nullptr;
    }
    const std::string fullPath = engine->fileUtils().fullPathForFilename(path);
    if (fullPath.empty()) {
        GT_LOGE("TextureCache", "image not found: '%s'", path.c_str());
        return nullptr;
    }
    const std::vector<uint8_t> data = engine->fileUtils().getDataFromFile(fullPath);
    Texture* texture = Texture::createWithFileData(data, path);
    if (!texture) return nullptr; // logged by the decoder
    textures_[path] = texture;
    return texture;
}

Texture* TextureCache::getTextureForKey(const std::string& path) const {
    const auto it = textures_.find(path);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& path) {
    textures_.erase(path);
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

std::size_t TextureCache::getTotalBytes() const {
    std::size_t total = 0;
    for (const auto& [path, texture] : textures_)
        total += texture->getByteSize();
    return total;
}

} // namespace engine
