#pragma once
// A decoded image and its backend handle. Sizes in pixels; the point size is pixels / content scale factor.
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/scene/ImageDecoder.h"
#include "engine/scene/SceneContext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Renderer;
using TextureId = uint32_t; // 0 means "no texture" (solid colour)

class Texture : public Ref {
public:
    // Takes straight (non-premultiplied) RGBA8 pixels, row 0 at the top; with `channels` 1, the alpha
    // of an image whose colour is white everywhere (one byte a pixel, see keepAlphaOfWhite).
    static Texture* createWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                     const std::string& path, int channels = 4);
    // Larger images are refused: they would not fit any backend's texture limits anyway.
    static constexpr int MAX_TEXTURE_SIDE = 16384;

    // Decodes a PNG or JPEG (or pixels a platform decoded, see RawImage.h) from memory; null when it
    // does not decode.
    static Texture* createWithFileData(const std::vector<uint8_t>& data, const std::string& path);

    // An image decoded to straight RGBA8, or the reason it could not be.
    struct Decoded {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;
        std::string error; // empty on success
        int channels = 4;  // 4: straight RGBA8 in `rgba`; 1: only the alpha of white pixels
    };
    // Decodes a PNG or JPEG (see ImageDecoder.h), or reads pixels a platform decoded (RawImage.h),
    // without logging or touching the engine, so worker threads may call it; createWithFileData is
    // this plus the log line and the Texture.
    static Decoded decode(const std::vector<uint8_t>& data, const ImageLimits& limits = {});
    // When a decoded RGBA image is white (a font page, a mask: white wherever it covers anything and
    // next to it), keeps only its alpha: a quarter of the bytes, drawn with the same pixels as white
    // with that alpha. True when it did. Safe on worker threads.
    static bool keepAlphaOfWhite(Decoded& image);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Size in points.
    Size getContentSize() const;
    const std::string& getPath() const { return path_; }
    // The decoded pixels until the renderer has its own copy (empty after releasePixels): RGBA8, or
    // one alpha byte a pixel when isWhiteAlpha().
    const std::vector<uint8_t>& getPixels() const { return pixels_; }
    // Whether the image is white with only its alpha kept.
    bool isWhiteAlpha() const { return channels_ == 1; }
    // Creates the backend's texture from the decoded pixels now (no-op once it has one).
    void upload(Renderer& renderer);
    // Sends the backend up to `rows` more rows of the picture (a band; the whole picture when the
    // backend takes no bands); true once the picture is complete there, and only then does getId()
    // name it and are the decoded pixels freed. upload() sends whatever is left.
    // With `rows` 0, only makes the backend's texture to fill (false), or sends the picture whole where
    // the backend takes no bands (true).
    bool uploadRows(Renderer& renderer, int rows);
    // The backend's texture is made and partly filled.
    bool isFillingInBands() const { return partialId_ != 0; }
    // Bytes of the decoded image (kept for memory reports after the pixels are released).
    std::size_t getByteSize() const { return byteSize_; }
    // Frees the decoded pixels once the backend holds the image.
    void releasePixels();

    // Backend handle, created lazily by the renderer on first draw. The handle belongs to the renderer
    // that made it: another renderer's handles are its own numbers, so the texture frees it only there.
    TextureId getId() const { return id_; }

    bool init() { return true; }

    // The engine this texture belongs to (the context current when it was made): its content scale
    // factor gives the size in points, its renderer holds the backend handle.
    SceneContext* getSceneContext() const { return context_.get(); }
    // A cache gives the textures it makes its own engine's context.
    void setSceneContext(SceneContext* context) { context_ = context; }

protected:
    GT_CREATE_FRIEND;
    Texture() = default;
    ~Texture() override;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    std::size_t byteSize_ = 0;
    int channels_ = 4;
    std::string path_;
    TextureId id_ = 0;
    RefPtr<SceneContext> context_{SceneContext::current()};
    const Renderer* owner_ = nullptr; // compared, never used: it may be gone when the texture goes
    TextureId partialId_ = 0;         // being filled in bands: not drawn until complete
    int rowsSent_ = 0;
};

} // namespace engine
