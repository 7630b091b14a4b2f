/*
 * Decodes image bytes into pixels, keeps them until a renderer has its copy, then frees them. The
 * copy is sent whole by upload or in bands by uploadRows, and each hands over to the other:
 * uploadRows when bands are unavailable or pointless, upload when a band fill has already begun.
 * id_ stays 0 until the picture is complete, and both calls do nothing once it is set or no pixels
 * are left. keepAlphaOfWhite works on a Decoded, so it has to run before the Texture is made.
 */
#include "engine/scene/Texture.h"

#include "engine/base/Log.h"
#include "engine/scene/RawImage.h"
#include "engine/scene/Renderer.h"

#include <algorithm>

namespace engine {

Texture* Texture::createWithPixels(int width, int height, std::vector<uint8_t> rgba, const std::string& path,
                                   int channels) {
    if (width <= 0 || height <= 0 || width > MAX_TEXTURE_SIDE || height > MAX_TEXTURE_SIDE ||
        (channels != 1 && channels != 4) ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * channels) {
        GT_LOGE("Texture", "'%s': bad pixel buffer (%dx%d, %zu bytes)", path.c_str(), width, height,
                rgba.size());
        return nullptr;
    }
    Texture* texture = createAutoreleased<Texture>();
    if (!texture) return nullptr;
    texture->width_ = width;
    texture->height_ = height;
    texture->pixels_ = std::move(rgba);
    // Taken from pixels_, since rgba has been moved from by now.
    texture->byteSize_ = texture->pixels_.size();
    texture->channels_ = channels;
    texture->path_ = path;
    return texture;
}

bool Texture::keepAlphaOfWhite(Decoded& image) {
    // Each refusal leaves the image untouched; it is changed only after every test has passed.
    if (!image.error.empty() || image.channels != 4 || image.rgba.empty() || image.rgba.size() % 4 != 0)
        return false;
    const std::vector<uint8_t>& rgba = image.rgba;
    const int w = image.width, h = image.height;
    if (w <= 0 || h <= 0 || rgba.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)
        return false;
    // The AND of three bytes is 255 only when each of them is 255.
    auto white = [&](std::size_t i) { return (rgba[i * 4] & rgba[i * 4 + 1] & rgba[i * 4 + 2]) == 255; };
    auto covered = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3] != 0;
    };
    // Covered pixels must be white: checked first, alone, so that a coloured picture is told at its
    // first coloured pixel (the neighbour test below costs nine reads a pixel of empty space).
    for (std::size_t i = 0, n = static_cast<std::size_t>(w) * h; i < n; ++i)
        if (rgba[i * 4 + 3] != 0 && !white(i)) return false;
    // An uncovered one may keep another colour (image writers leave
    // (0, 0, 0, 0) in empty space) only where no covered pixel touches it: filtering mixes at most the
    // 2 x 2 texels around a sample, and a mix of uncovered texels alone blends nothing, so such a pixel
    // draws nothing whatever its colour.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (white(i)) continue;
            if (rgba[i * 4 + 3] != 0) return false;
            // Positions beyond the image edge count as uncovered, so border pixels need no special
            // case.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (covered(x + dx, y + dy)) return false;
        }
    std::vector<uint8_t> alpha(rgba.size() / 4);
    for (std::size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = rgba[i * 4 + 3];
    image.rgba = std::move(alpha);
    image.channels = 1;
    return true;
}

bool Texture::uploadRows(Renderer& renderer, int rows) {
    if (id_ != 0 || pixels_.empty()) return true;
    if (partialId_ == 0) {
        // When one call covers the full height, the picture goes whole and no empty texture is
        // made first.
        if (rows > 0 && rows >= height_) {
            upload(renderer);
            return true;
        }
        partialId_ = renderer.createEmptyTexture(width_, height_, channels_, path_);
        if (partialId_ == 0) {
            upload(renderer); // no bands on this backend
            return true;
        }
        owner_ = &renderer;
        rowsSent_ = 0;
    }
    if (rows <= 0) return false;
    // For a height of 100 and rows of 40, successive calls send 40, 40 and 20 rows; the last one
    // returns true.
    const int band = std::min(rows, height_ - rowsSent_);
    renderer.updateTextureRows(partialId_, rowsSent_, band,
                               pixels_.data() + static_cast<std::size_t>(rowsSent_) * width_ * channels_);
    rowsSent_ += band;
    if (rowsSent_ < height_) return false;
    // The handle moves rather than being copied, so at most one of id_ and partialId_ is set and
    // the destructor frees it once.
    id_ = partialId_;
    partialId_ = 0;
    releasePixels();
    return true;
}

void Texture::upload(Renderer& renderer) {
    if (id_ != 0 || pixels_.empty()) return;
    if (partialId_ != 0) {
        // Asking for the full height sends all the remaining rows. With partialId_ set, uploadRows
        // skips the branches that call upload, so the two cannot loop.
        uploadRows(renderer, height_);
        return;
    }
    id_ = channels_ == 1 ? renderer.createWhiteAlphaTexture(width_, height_, pixels_.data(), path_)
                         : renderer.createTexture(width_, height_, pixels_.data(), path_);
    // The backend keeps its own copy: holding the decoded image twice would double texture memory.
    if (id_ == 0) return;
    owner_ = &renderer;
    releasePixels();
}

Texture::Decoded Texture::decode(const std::vector<uint8_t>& data, const ImageLimits& limits) {
    // Only the raw-image test picks the reader; both readers give the same result type, and
    // channels keeps its default of 4.
    DecodedImage image = isRawImage(data.data(), data.size()) ? readRawImage(data.data(), data.size(), limits)
                                                              : decodeImage(data.data(), data.size(), limits);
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
    const float factor = SceneContext::scaleFactorOf(context_.get());
    return Size(static_cast<float>(width_) / factor, static_cast<float>(height_) / factor);
}

Texture::~Texture() {
    if (id_ == 0 && partialId_ == 0) return;
    // Handle numbers mean something only to the renderer that issued them, so nothing is destroyed
    // if the context now has another renderer or none.
    if (Renderer* renderer = context_ ? context_->renderer() : nullptr; renderer && renderer == owner_)
        for (TextureId id : {id_, partialId_})
            if (id != 0) renderer->destroyTexture(id);
}

void Texture::releasePixels() {
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<uint8_t>().swap(pixels_);
}

} // namespace engine
