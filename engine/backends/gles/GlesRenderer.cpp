#include "engine/backends/gles/GlesRenderer.h"

#include "engine/base/Log.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine {

namespace {

// Positions arrive in design points; u_scale maps them to clip space (the design area fills the
// drawable). Texels are premultiplied; the vertex colour is straight and is premultiplied here.
constexpr const char* VERTEX_SHADER = R"(
attribute vec2 a_position;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec2 u_scale;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    gl_Position = vec4(a_position * u_scale - 1.0, 0.0, 1.0);
}
)";

constexpr const char* FRAGMENT_SHADER = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_uv) * v_color;
}
)";

enum Attribute : unsigned { POSITION = 0, UV = 1, COLOR = 2 };

// Vertices per batch before it is sent anyway (a full screen of glyphs stays in one or two).
constexpr std::size_t MAX_BATCH_VERTICES = 6 * 2048;

unsigned compile(unsigned type, const char* source) {
    const unsigned shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        GT_LOGE("gles", "shader does not compile: %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

unsigned link(unsigned vertex, unsigned fragment) {
    const unsigned program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, POSITION, "a_position");
    glBindAttribLocation(program, UV, "a_uv");
    glBindAttribLocation(program, COLOR, "a_color");
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        GT_LOGE("gles", "shader program does not link: %s", log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

unsigned makeTexture(int width, int height, const uint8_t* premultiplied) {
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Any size is allowed in ES 2 with clamped edges and no mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, premultiplied);
    return texture;
}

} // namespace

GlesRenderer::GlesRenderer() {
    const unsigned vertex = compile(GL_VERTEX_SHADER, VERTEX_SHADER);
    const unsigned fragment = compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER);
    if (vertex && fragment) program_ = link(vertex, fragment);
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    if (!program_) return;
    glUseProgram(program_);
    scaleUniform_ = glGetUniformLocation(program_, "u_scale");
    glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);
    glGenBuffers(1, &buffer_);
    const uint8_t white[4] = {255, 255, 255, 255};
    whiteTexture_ = makeTexture(1, 1, white);
    batch_.reserve(MAX_BATCH_VERTICES);
}

GlesRenderer::~GlesRenderer() {
    for (auto& [id, texture] : textures_)
        glDeleteTextures(1, &texture);
    if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (program_) glDeleteProgram(program_);
}

void GlesRenderer::setOutputSize(int width, int height) {
    outputWidth_ = std::max(0, width);
    outputHeight_ = std::max(0, height);
}

void GlesRenderer::beginFrame(const Size& designSize, const Color4B& clearColor) {
    batch_.clear();
    batchTexture_ = 0;
    drawCalls_ = 0;
    scaleX_ = designSize.width > 0 ? outputWidth_ / designSize.width : 1.0f;
    scaleY_ = designSize.height > 0 ? outputHeight_ / designSize.height : 1.0f;
    glViewport(0, 0, outputWidth_, outputHeight_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(clearColor.r / 255.0f, clearColor.g / 255.0f, clearColor.b / 255.0f, clearColor.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!program_) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    const float w = designSize.width > 0 ? designSize.width : 1.0f;
    const float h = designSize.height > 0 ? designSize.height : 1.0f;
    glUniform2f(scaleUniform_, 2.0f / w, 2.0f / h);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(POSITION);
    glEnableVertexAttribArray(UV);
    glEnableVertexAttribArray(COLOR);
    glActiveTexture(GL_TEXTURE0);
}

void GlesRenderer::endFrame() {
    flush();
    lastDrawCalls_ = drawCalls_;
    ++framesDrawn_;
}

TextureId GlesRenderer::createTexture(int width, int height, const uint8_t* rgba,
                                      const std::string& debugName) {
    if (!program_ || width <= 0 || height <= 0 || !rgba) return 0;
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    if (width > maxSide || height > maxSide) {
        GT_LOGE("gles", "texture %s (%dx%d) is larger than this GPU allows (%d)", debugName.c_str(), width,
                height, maxSide);
        return 0;
    }
    flush(); // binding a new texture must not change what the pending batch samples
    std::vector<uint8_t> premultiplied(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < premultiplied.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        // Rounded division by 255, as the software blend rounds.
        premultiplied[i] = static_cast<uint8_t>((rgba[i] * a + 127) / 255);
        premultiplied[i + 1] = static_cast<uint8_t>((rgba[i + 1] * a + 127) / 255);
        premultiplied[i + 2] = static_cast<uint8_t>((rgba[i + 2] * a + 127) / 255);
        premultiplied[i + 3] = static_cast<uint8_t>(a);
    }
    const unsigned texture = makeTexture(width, height, premultiplied.data());
    if (glGetError() != GL_NO_ERROR) {
        GT_LOGE("gles", "cannot create texture %s (%dx%d)", debugName.c_str(), width, height);
        glDeleteTextures(1, &texture);
        return 0;
    }
    const TextureId id = nextId_++;
    textures_[id] = texture;
    return id;
}

void GlesRenderer::destroyTexture(TextureId id) {
    auto it = textures_.find(id);
    if (it == textures_.end()) return;
    if (batchTexture_ == id) flush();
    glDeleteTextures(1, &it->second);
    textures_.erase(it);
}

void GlesRenderer::use(TextureId texture) {
    // An unknown handle draws as a solid colour, as it does on the other backends.
    if (texture != 0 && !textures_.count(texture)) texture = 0;
    if (texture != batchTexture_ || batch_.size() + 6 > MAX_BATCH_VERTICES) flush();
    batchTexture_ = texture;
}

void GlesRenderer::push(const Vertex& vertex) {
    batch_.push_back({vertex.position.x, vertex.position.y, vertex.uv.x, vertex.uv.y, vertex.color.r,
                      vertex.color.g, vertex.color.b, vertex.color.a});
}

void GlesRenderer::drawQuad(TextureId texture, const Vertex corners[4], const std::string& /*debugName*/) {
    if (!program_) return;
    use(texture);
    for (int i : {0, 1, 2, 0, 2, 3})
        push(corners[i]);
}

void GlesRenderer::drawTriangles(TextureId texture, const Vertex* vertices, int count,
                                 const std::string& /*debugName*/) {
    if (!program_ || count < 3) return;
    count -= count % 3;
    for (int i = 0; i < count; i += 3) {
        use(texture);
        for (int k = 0; k < 3; ++k)
            push(vertices[i + k]);
    }
}

void GlesRenderer::flush() {
    if (batch_.empty() || !program_) {
        batch_.clear();
        return;
    }
    auto found = textures_.find(batchTexture_);
    glBindTexture(GL_TEXTURE_2D, found == textures_.end() ? whiteTexture_ : found->second);
    const std::size_t bytes = batch_.size() * sizeof(GpuVertex);
    if (batch_.size() > bufferCapacity_) {
        bufferCapacity_ = std::max(batch_.size(), MAX_BATCH_VERTICES);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferCapacity_ * sizeof(GpuVertex)), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), batch_.data());
    const GLsizei stride = sizeof(GpuVertex);
    glVertexAttribPointer(POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, x)));
    glVertexAttribPointer(UV, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, u)));
    glVertexAttribPointer(COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, r)));
    // Solid, fully opaque geometry (backgrounds) needs no blending: software GL is fill-bound, and
    // the result is the same.
    const bool opaque =
        found == textures_.end() &&
        std::all_of(batch_.begin(), batch_.end(), [](const GpuVertex& v) { return v.a == 255; });
    if (opaque) glDisable(GL_BLEND);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
    if (opaque) glEnable(GL_BLEND);
    ++drawCalls_;
    batch_.clear();
}

void GlesRenderer::setClip(const Rect* worldRect) {
    flush();
    if (!worldRect) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // The same pixel rounding as the SDL backend (outward), in GL's bottom-up window coordinates.
    const int left = static_cast<int>(std::floor(worldRect->getMinX() * scaleX_));
    const int bottom = static_cast<int>(std::floor(worldRect->getMinY() * scaleY_));
    const int width = static_cast<int>(std::ceil(worldRect->size.width * scaleX_));
    const int height = static_cast<int>(std::ceil(worldRect->size.height * scaleY_));
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, bottom, std::max(0, width), std::max(0, height));
}

bool GlesRenderer::readPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
    flush();
    width = outputWidth_;
    height = outputHeight_;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<uint8_t> bottomUp(row * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    if (glGetError() != GL_NO_ERROR) {
        GT_LOGE("gles", "cannot read pixels");
        return false;
    }
    rgba.resize(bottomUp.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottomUp[(static_cast<std::size_t>(height - 1 - y)) * row], row, &rgba[y * row]);
    // The frame holds premultiplied colours; an opaque frame (the game clears opaque) reads the same.
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c)
            rgba[i + c] = static_cast<uint8_t>(std::min(255u, (rgba[i + c] * 255 + a / 2) / a));
    }
    return true;
}

} // namespace engine
