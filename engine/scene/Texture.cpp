#include "engine/scene/Texture.h"

#include "engine/base/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Renderer.h"

namespace engine {

Texture* Texture::createWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                   const std::string& path) {
    if (width <= 0 || height <= 0 || width > MAX_TEXTURE_SIDE || height > MAX_TEXTURE_SIDE ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        GT_LOGE("Texture", "'%s': bad pixel buffer (%dx%d, %zu bytes)", path.c_str(), width, height,
                rgba.size());
        return nullptr;
    }
    Texture* texture = createAutoreleased<Texture>();
    if (!texture) return nullptr;
    texture->width_ = width;
    texture->height_ = height;
    texture->pixels_ = std::move(rgba);
    texture->byteSize_ = texture->pixels_.size();
    texture->path_ = path;
    return texture;
}

Texture::Decoded Texture::decode(const std::vector<uint8_t>& data, const ImageLimits& limits) {
    DecodedImage image = decodeImage(data.data(), data.size(), limits);
    Decoded out;
    out.width = image.width;
    out.height = image.height;
    out.rgba = std::move(image.rgba);
    out.error = std::move(image.error);
    return out;
}

Texture* Texture::createWithFileData(const std::vector<uint8_t>& data, const std::string& path) {
    Decoded image = decode(data);
    if (!image.error.empty()) {
        GT_LOGE("Texture", "'%s': %s", path.c_str(), image.error.c_str());
        return nullptr;
    }
    return createWithPixels(image.width, image.height, std::move(image.rgba), path);
}

Size Texture::getContentSize() const {
    float factor = 1;
    if (Engine* engine = Engine::current()) factor = engine->getContentScaleFactor();
    if (factor <= 0) factor = 1;
    return Size(static_cast<float>(width_) / factor, static_cast<float>(height_) / factor);
}

Texture::~Texture() {
    if (id_ == 0) return;
    if (Engine* engine = Engine::current())
        if (Renderer* renderer = engine->renderer()) renderer->destroyTexture(id_);
}

void Texture::releasePixels() {
    std::vector<uint8_t>().swap(pixels_);
}

} // namespace engine
