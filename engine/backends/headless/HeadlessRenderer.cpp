/*
 * Keeps draw calls as records instead of pixels. They gather in current_, or in target_ while a
 * target is open, and endFrame or endTarget swaps them into the list the accessors return. Draws
 * are counted even with recording off, and those made into a target add to the same count. The
 * clip in force is copied into each record, so setClip must come before the draws it limits.
 */
#include "engine/backends/headless/HeadlessRenderer.h"

#include <algorithm>

namespace engine {

namespace {
// Vertices spanning (10, 5) to (30, 25) give {10, 5, 20, 20}: an origin and a size, not two
// corners.
Rect boundsOf(const Vertex* vertices, int count) {
    if (count <= 0) return {};
    float minX = vertices[0].position.x, maxX = minX, minY = vertices[0].position.y, maxY = minY;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, vertices[i].position.x);
        maxX = std::max(maxX, vertices[i].position.x);
        minY = std::min(minY, vertices[i].position.y);
        maxY = std::max(maxY, vertices[i].position.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}
} // namespace

void HeadlessRenderer::beginFrame(const Size& designSize, const Color4B&) {
    designSize_ = designSize;
    current_.clear();
    count_ = 0;
    clipped_ = false;
}

void HeadlessRenderer::endFrame() {
    // Swap keeps both buffers' capacity: the record lists stop growing once warmed up.
    lastFrame_.swap(current_);
    // After the swap this holds the records of the frame before, which must not mix with the next
    // one's.
    current_.clear();
    lastCount_ = count_;
    count_ = 0;
    ++frames_;
}

TextureId HeadlessRenderer::createTexture(int, int, const uint8_t*, const std::string&) {
    ++liveTextures_;
    return nextId_++;
}

void HeadlessRenderer::destroyTexture(TextureId id) {
    // Id 0 is never handed out, and the check above zero keeps the unsigned count from wrapping
    // round.
    if (id != 0 && liveTextures_ > 0) --liveTextures_;
}

void HeadlessRenderer::drawQuad(TextureId texture, const Vertex corners[4], const std::string& debugName) {
    ++count_;
    if (recording_)
        records().push_back({texture, debugName, boundsOf(corners, 4), corners[0].color, 4, clipped_, clip_});
}

void HeadlessRenderer::drawTriangles(TextureId texture, const Vertex* vertices, int count,
                                     const std::string& debugName) {
    if (!vertices || count <= 0) return;
    ++count_;
    if (recording_)
        records().push_back(
            {texture, debugName, boundsOf(vertices, count), vertices[0].color, count, clipped_, clip_});
}

TextureId HeadlessRenderer::createTargetTexture(const std::string&) {
    if (!targetsEnabled_) return 0;
    ++liveTextures_;
    return nextId_++;
}

void HeadlessRenderer::beginTarget(TextureId, const Size& designSize, const Color4B&, const Rect* worldArea) {
    designSize_ = designSize;
    inTarget_ = true;
    target_.clear();
    lastTargetWhole_ = worldArea == nullptr;
    // A null area lifts the clip, so a whole picture does not inherit one left by earlier draws.
    setClip(worldArea);
}

void HeadlessRenderer::endTarget() {
    if (!inTarget_) return;
    inTarget_ = false;
    lastTarget_.swap(target_);
    target_.clear();
    ++targetsDrawn_;
    setClip(nullptr);
}

void HeadlessRenderer::drawTarget(TextureId target) {
    ++count_;
    // The size comes from the latest beginFrame or beginTarget.
    const Rect whole(0, 0, designSize_.width, designSize_.height);
    if (recording_)
        current_.push_back({target, TARGET_NAME, whole, Color4B(255, 255, 255, 255), 4, clipped_, clip_});
}

void HeadlessRenderer::setClip(const Rect* worldRect) {
    clipped_ = worldRect != nullptr;
    clip_ = worldRect ? *worldRect : Rect();
}

} // namespace engine
