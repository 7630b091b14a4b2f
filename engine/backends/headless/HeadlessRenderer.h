#pragma once
// A renderer that draws nothing and records every draw of the last frame, for tests and benchmarks.
#include "engine/scene/Renderer.h"

#include <string>
#include <vector>

namespace engine {

class HeadlessRenderer : public Renderer {
public:
    struct DrawRecord {
        TextureId texture;
        std::string name; // texture path or "" for solid
        Rect bounds;      // world points, axis-aligned bounds of the vertices
        Color4B color;    // colour of the first vertex
        int vertexCount;
        bool clipped = false; // a clip rectangle was active
        Rect clip;            // world points, when clipped
    };

    void beginFrame(const Size& designSize, const Color4B& clearColor) override;
    void endFrame() override;
    TextureId createTexture(int width, int height, const uint8_t* rgba,
                            const std::string& debugName) override;
    void destroyTexture(TextureId id) override;
    void drawQuad(TextureId texture, const Vertex corners[4], const std::string& debugName) override;
    void drawTriangles(TextureId texture, const Vertex* vertices, int count,
                       const std::string& debugName) override;
    void setClip(const Rect* worldRect) override;

    // Off-screen pictures, when enabled (off by default, so a frame's records hold every draw): draws
    // between beginTarget and endTarget are recorded as that picture's, and drawTarget records one draw
    // named TARGET_NAME over the whole design area.
    static constexpr const char* TARGET_NAME = "<target>";
    void setTargetsEnabled(bool enabled) { targetsEnabled_ = enabled; }
    TextureId createTargetTexture(const std::string& debugName) override;
    void beginTarget(TextureId target, const Size& designSize, const Color4B& clearColor,
                     const Rect* worldArea) override;
    void endTarget() override;
    void drawTarget(TextureId target) override;
    // The draws of the last picture drawn into a target, whether it was drawn whole, and how many were.
    const std::vector<DrawRecord>& lastTargetDraws() const { return lastTarget_; }
    bool lastTargetWasWhole() const { return lastTargetWhole_; }
    int targetsDrawn() const { return targetsDrawn_; }

    // When false, draws are only counted (benchmarks).
    void setRecording(bool recording) { recording_ = recording; }
    const std::vector<DrawRecord>& lastFrame() const { return lastFrame_; }
    int lastFrameDrawCalls() const { return lastCount_; }
    int framesDrawn() const { return frames_; }
    std::size_t liveTextures() const { return liveTextures_; }

private:
    std::vector<DrawRecord>& records() { return inTarget_ ? target_ : current_; }

    std::vector<DrawRecord> current_, lastFrame_, target_, lastTarget_;
    bool targetsEnabled_ = false, inTarget_ = false, lastTargetWhole_ = false;
    int targetsDrawn_ = 0;
    Size designSize_;
    int count_ = 0, lastCount_ = 0, frames_ = 0;
    TextureId nextId_ = 1;
    std::size_t liveTextures_ = 0;
    bool recording_ = true;
    bool clipped_ = false;
    Rect clip_;
};

} // namespace engine
