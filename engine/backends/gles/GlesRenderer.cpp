#include "engine/backends/gles/GlesRenderer.h"

#include "engine/base/Log.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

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

// Calls looked ahead for the next unchanged one when two frames' calls part.
constexpr std::size_t DAMAGE_LOOKAHEAD = 8;
// Areas a partial frame redraws at most (each draws every call again under its scissor).
constexpr std::size_t MAX_REDRAWN_AREAS = 4;
// Areas compared pairwise when merging; more are first paired up in drawing order.
constexpr std::size_t MAX_SEARCHED_AREAS = 32;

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

// `format` GL_RGBA (premultiplied texels) or GL_LUMINANCE_ALPHA (white: the alpha twice, which samples
// as the premultiplied white (a, a, a, a)).
unsigned makeTexture(int width, int height, const uint8_t* premultiplied, unsigned format = GL_RGBA) {
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Any size is allowed in ES 2 with clamped edges and no mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                 premultiplied);
    return texture;
}

} // namespace

GlesRenderer::GlesRenderer() {
    createDeviceObjects();
    batch_.reserve(MAX_BATCH_VERTICES);
}

bool GlesRenderer::createDeviceObjects() {
    program_ = 0;
    const unsigned vertex = compile(GL_VERTEX_SHADER, VERTEX_SHADER);
    const unsigned fragment = compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER);
    if (vertex && fragment) program_ = link(vertex, fragment);
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    if (!program_) return false;
    glUseProgram(program_);
    scaleUniform_ = glGetUniformLocation(program_, "u_scale");
    glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);
    glGenBuffers(1, &buffer_);
    bufferCapacity_ = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSide_);
    const uint8_t white[4] = {255, 255, 255, 255};
    whiteTexture_ = makeTexture(1, 1, white);
    return true;
}

void GlesRenderer::contextLost() {
    lost_ = true;
    havePrevious_ = false;
}

bool GlesRenderer::contextRestored() {
    // The old names belong to the lost context: nothing to delete, only to forget.
    program_ = buffer_ = whiteTexture_ = 0;
    // Off-screen pictures went with the context: they are made again (empty) under the same handles below,
    // and the engine draws them again when it next asks (a restore asks for a whole frame).
    lost_ = false;
    havePrevious_ = false;
    if (!createDeviceObjects()) return false;
    std::size_t made = 0;
    for (auto& [id, texture] : textures_) {
        texture = 0;
        auto target = targets_.find(id);
        if (target != targets_.end()) {
            const unsigned version = target->second.version + 1;
            if (makeTarget(texture, target->second)) {
                target->second.version = version;
                ++made;
            } else {
                targets_.erase(target); // draws into it are left out; copying it draws nothing
            }
            continue;
        }
        auto found = kept_.find(id);
        if (found == kept_.end()) continue;
        const KeptPixels& kept = found->second;
        std::vector<uint8_t> again;
        const std::size_t bytes = static_cast<std::size_t>(kept.width) * kept.height * 4;
        if (kept.rgba.empty() &&
            (!source_ || !source_(kept.debugName, kept.width, kept.height, again) || again.size() != bytes)) {
            GT_LOGE("gles", "texture %s cannot be made again; it draws as a solid colour",
                    kept.debugName.c_str());
            continue;
        }
        // A source gives RGBA back, which draws the same as a white texture's alpha.
        texture = kept.rgba.empty()
                      ? upload(kept.width, kept.height, again.data(), 4, kept.debugName)
                      : upload(kept.width, kept.height, kept.rgba.data(), kept.channels, kept.debugName);
        if (texture) ++made;
    }
    GT_LOGI("gles", "context restored: %zu of %zu textures made again (%zu KB kept)", made, textures_.size(),
            keptPixelBytes() / 1024);
    return true;
}

std::size_t GlesRenderer::keptPixelBytes() const {
    std::size_t bytes = 0;
    for (const auto& [id, pixels] : kept_)
        bytes += pixels.rgba.size();
    return bytes;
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
    havePrevious_ = false;
}

void GlesRenderer::beginFrame(const Size& designSize, const Color4B& clearColor) {
    current_.commands.clear();
    current_.vertices.clear();
    current_.clearColor = clearColor;
    current_.designSize = designSize;
    current_.width = outputWidth_;
    current_.height = outputHeight_;
    scaleX_ = designSize.width > 0 ? outputWidth_ / designSize.width : 1.0f;
    scaleY_ = designSize.height > 0 ? outputHeight_ / designSize.height : 1.0f;
}

TextureId GlesRenderer::createTexture(int width, int height, const uint8_t* rgba,
                                      const std::string& debugName) {
    if ((!program_ && !lost_) || width <= 0 || height <= 0 || !rgba) return 0;
    // Without a context the texture is made when one comes back.
    return create(width, height, rgba, 4, debugName);
}

TextureId GlesRenderer::createWhiteAlphaTexture(int width, int height, const uint8_t* alpha,
                                                const std::string& debugName) {
    if ((!program_ && !lost_) || width <= 0 || height <= 0 || !alpha) return 0;
    return create(width, height, alpha, 1, debugName);
}

TextureId GlesRenderer::create(int width, int height, const uint8_t* pixels, int channels,
                               const std::string& debugName) {
    const unsigned texture = lost_ ? 0 : upload(width, height, pixels, channels, debugName);
    if (!texture && !lost_) return 0;
    const TextureId id = nextId_++;
    textures_[id] = texture;
    if (keepPixels_) {
        const uint8_t* end = pixels + static_cast<std::size_t>(width) * height * channels;
        const bool givenBack = canGiveBack_ && source_ && canGiveBack_(debugName);
        kept_[id] =
            KeptPixels{width, height, givenBack ? std::vector<uint8_t>() : std::vector<uint8_t>(pixels, end),
                       debugName, channels};
    }
    return id;
}

unsigned GlesRenderer::upload(int width, int height, const uint8_t* rgba, int channels,
                              const std::string& debugName) {
    if (width > maxTextureSide_ || height > maxTextureSide_) {
        GT_LOGE("gles", "texture %s (%dx%d) is larger than this GPU allows (%d)", debugName.c_str(), width,
                height, maxTextureSide_);
        return 0;
    }
    if (channels == 1) {
        std::vector<uint8_t> luminanceAlpha(static_cast<std::size_t>(width) * height * 2);
        for (std::size_t i = 0; i < luminanceAlpha.size() / 2; ++i)
            luminanceAlpha[i * 2] = luminanceAlpha[i * 2 + 1] = rgba[i];
        return checked(makeTexture(width, height, luminanceAlpha.data(), GL_LUMINANCE_ALPHA), width, height,
                       debugName);
    }
    std::vector<uint8_t> premultiplied(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < premultiplied.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        // Rounded division by 255, as the software blend rounds.
        premultiplied[i] = static_cast<uint8_t>((rgba[i] * a + 127) / 255);
        premultiplied[i + 1] = static_cast<uint8_t>((rgba[i + 1] * a + 127) / 255);
        premultiplied[i + 2] = static_cast<uint8_t>((rgba[i + 2] * a + 127) / 255);
        premultiplied[i + 3] = static_cast<uint8_t>(a);
    }
    return checked(makeTexture(width, height, premultiplied.data()), width, height, debugName);
}

unsigned GlesRenderer::checked(unsigned texture, int width, int height, const std::string& debugName) {
#ifndef NDEBUG
    // Asking for the error waits on the GPU (in a browser, a round trip to its GPU process): only debug
    // builds check each upload; the size, the one failure a caller can cause, is checked above.
    if (glGetError() != GL_NO_ERROR) {
        GT_LOGE("gles", "cannot create texture %s (%dx%d)", debugName.c_str(), width, height);
        glDeleteTextures(1, &texture);
        return 0;
    }
#else
    (void)width;
    (void)height;
    (void)debugName;
#endif
    return texture;
}

void GlesRenderer::destroyTexture(TextureId id) {
    if (auto target = targets_.find(id); target != targets_.end()) {
        glDeleteFramebuffers(1, &target->second.framebuffer);
        targets_.erase(target);
    }
    kept_.erase(id);
    auto it = textures_.find(id);
    if (it == textures_.end()) return;
    if (it->second && !lost_) glDeleteTextures(1, &it->second);
    textures_.erase(it);
}

void GlesRenderer::endFrame() {
    if (lost_) {
        havePrevious_ = false;
        std::swap(previous_, current_);
        return;
    }
    const PixelRect full{0, 0, outputWidth_, outputHeight_};
    const bool comparable =
        partialRedraw_ && havePrevious_ && previous_.width == current_.width &&
        previous_.height == current_.height && previous_.designSize.width == current_.designSize.width &&
        previous_.designSize.height == current_.designSize.height &&
        previous_.clearColor.r == current_.clearColor.r && previous_.clearColor.g == current_.clearColor.g &&
        previous_.clearColor.b == current_.clearColor.b && previous_.clearColor.a == current_.clearColor.a;
    const std::vector<PixelRect> areas = comparable ? damage() : std::vector<PixelRect>{full};
    if (!areas.empty()) {
        int calls = 0;
        long pixels = 0;
        for (const PixelRect& area : areas) {
            replay(area);
            calls += drawCalls_;
            pixels += static_cast<long>(area.right - area.left) * (area.top - area.bottom);
        }
        lastDrawCalls_ = calls;
        lastRedrawnPixels_ = pixels;
        ++framesDrawn_;
    }
    havePrevious_ = true;
    std::swap(previous_, current_);
}

void GlesRenderer::replay(const PixelRect& area) {
    batch_.clear();
    batchTexture_ = 0;
    drawCalls_ = 0;
    glViewport(0, 0, outputWidth_, outputHeight_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    applyScissor(area, nullptr);
    const Color4B& clear = current_.clearColor;
    glClearColor(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, clear.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!program_) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    const float w = current_.designSize.width > 0 ? current_.designSize.width : 1.0f;
    const float h = current_.designSize.height > 0 ? current_.designSize.height : 1.0f;
    glUniform2f(scaleUniform_, 2.0f / w, 2.0f / h);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(POSITION);
    glEnableVertexAttribArray(UV);
    glEnableVertexAttribArray(COLOR);
    glActiveTexture(GL_TEXTURE0);
    for (const Command& command : current_.commands) {
        if (command.isClip) {
            flush();
            applyScissor(area, command.hasClip ? &command.clip : nullptr);
            continue;
        }
        use(command.texture);
        batch_.insert(batch_.end(), current_.vertices.begin() + command.first,
                      current_.vertices.begin() + command.first + command.count);
    }
    flush();
}

void GlesRenderer::applyScissor(const PixelRect& area, const PixelRect* clip) {
    PixelRect r = area;
    if (clip) {
        r.left = std::max(r.left, clip->left);
        r.bottom = std::max(r.bottom, clip->bottom);
        r.right = std::min(r.right, clip->right);
        r.top = std::min(r.top, clip->top);
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.left, r.bottom, std::max(0, r.right - r.left), std::max(0, r.top - r.bottom));
}

bool GlesRenderer::sameCommand(const Frame& a, const Command& x, const Frame& b, const Command& y) const {
    if (x.isClip != y.isClip) return false;
    if (x.isClip) return x.hasClip == y.hasClip && (!x.hasClip || x.clip == y.clip);
    return x.texture == y.texture && x.count == y.count && x.version == y.version &&
           std::memcmp(&a.vertices[x.first], &b.vertices[y.first], x.count * sizeof(GpuVertex)) == 0;
}

GlesRenderer::PixelRect GlesRenderer::bounds(const Frame& frame, const Command& command) const {
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (uint32_t i = command.first; i < command.first + command.count; ++i) {
        const GpuVertex& v = frame.vertices[i];
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    // One pixel more on each side: filtering and edge coverage reach past the exact outline.
    return {static_cast<int>(std::floor(minX * scaleX_)) - 1,
            static_cast<int>(std::floor(minY * scaleY_)) - 1, static_cast<int>(std::ceil(maxX * scaleX_)) + 1,
            static_cast<int>(std::ceil(maxY * scaleY_)) + 1};
}

std::vector<GlesRenderer::PixelRect> GlesRenderer::damage() const {
    const std::vector<Command>& before = previous_.commands;
    const std::vector<Command>& now = current_.commands;
    const std::vector<PixelRect> whole{{0, 0, outputWidth_, outputHeight_}};
    auto same = [&](std::size_t i, std::size_t j) {
        return sameCommand(previous_, before[i], current_, now[j]);
    };
    // The two lists are walked side by side; calls that match in order are unchanged, and those that do
    // not (changed, inserted or removed, found by looking a few calls ahead for the next match) mark
    // their outlines, in the frame they belong to. A pixel outside every outline is drawn by the same
    // calls in the same order in both frames, so it keeps its colour.
    std::vector<PixelRect> changed;
    bool clipChanged = false;
    auto mark = [&](const Frame& frame, const Command& command) {
        if (command.isClip)
            clipChanged = true; // a changed clip changes what every later call shows
        else
            changed.push_back(bounds(frame, command));
    };
    std::size_t i = 0, j = 0;
    while ((i < before.size() || j < now.size()) && !clipChanged) {
        if (i < before.size() && j < now.size() && same(i, j)) {
            ++i;
            ++j;
            continue;
        }
        // The nearest match ahead: `removed` calls of the last frame gone, `added` calls of this one new.
        std::size_t removed = 1, added = 1;
        for (std::size_t d = 1; d <= DAMAGE_LOOKAHEAD; ++d) {
            if (i + d < before.size() && j < now.size() && same(i + d, j)) {
                removed = d, added = 0;
                break;
            }
            if (j + d < now.size() && i < before.size() && same(i, j + d)) {
                removed = 0, added = d;
                break;
            }
            if (i + d < before.size() && j + d < now.size() && same(i + d, j + d)) {
                removed = added = d;
                break;
            }
        }
        for (std::size_t k = 0; k < removed && i < before.size(); ++k)
            mark(previous_, before[i++]);
        for (std::size_t k = 0; k < added && j < now.size(); ++k)
            mark(current_, now[j++]);
    }
    if (clipChanged) return whole;
    std::vector<PixelRect> areas;
    for (PixelRect r : changed) {
        r.left = std::max(r.left, 0);
        r.bottom = std::max(r.bottom, 0);
        r.right = std::min(r.right, outputWidth_);
        r.top = std::min(r.top, outputHeight_);
        if (!r.empty()) areas.push_back(r);
    }
    mergeAreas(areas);
    return areas;
}

void GlesRenderer::mergeAreas(std::vector<PixelRect>& areas) {
    auto unite = [](const PixelRect& a, const PixelRect& b) {
        return PixelRect{std::min(a.left, b.left), std::min(a.bottom, b.bottom), std::max(a.right, b.right),
                         std::max(a.top, b.top)};
    };
    auto area = [](const PixelRect& r) { return static_cast<long>(r.right - r.left) * (r.top - r.bottom); };
    auto overlap = [](const PixelRect& a, const PixelRect& b) {
        return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
    };
    // Many small areas (a screen of glyphs) are first paired up in drawing order, which keeps neighbours
    // together, so the search below stays small.
    while (areas.size() > MAX_SEARCHED_AREAS) {
        std::vector<PixelRect> paired;
        for (std::size_t a = 0; a < areas.size(); a += 2)
            paired.push_back(a + 1 < areas.size() ? unite(areas[a], areas[a + 1]) : areas[a]);
        areas.swap(paired);
    }
    // Overlapping areas become one (so no pixel is cleared and drawn twice); then the pair whose union adds
    // the fewest pixels, until few enough are left that drawing every call again for each stays cheap.
    for (;;) {
        std::size_t bestA = 0, bestB = 0;
        long bestGrowth = -1;
        bool overlapping = false;
        for (std::size_t a = 0; a < areas.size() && !overlapping; ++a)
            for (std::size_t b = a + 1; b < areas.size() && !overlapping; ++b) {
                overlapping = overlap(areas[a], areas[b]);
                const long growth = area(unite(areas[a], areas[b])) - area(areas[a]) - area(areas[b]);
                if (overlapping ||
                    (areas.size() > MAX_REDRAWN_AREAS && (bestGrowth < 0 || growth < bestGrowth))) {
                    bestA = a, bestB = b;
                    bestGrowth = std::max(0L, growth);
                }
            }
        if (bestGrowth < 0) return;
        areas[bestA] = unite(areas[bestA], areas[bestB]);
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bestB));
    }
}

void GlesRenderer::record(TextureId texture, const Vertex* vertices, const int* order, int count) {
    // An unknown handle draws as a solid colour, as it does on the other backends.
    if (texture != 0 && !textures_.count(texture)) texture = 0;
    Command command;
    command.texture = texture;
    command.first = static_cast<uint32_t>(current_.vertices.size());
    command.count = static_cast<uint32_t>(count);
    for (int i = 0; i < count; ++i) {
        const Vertex& v = vertices[order ? order[i] : i];
        current_.vertices.push_back(
            {v.position.x, v.position.y, v.uv.x, v.uv.y, v.color.r, v.color.g, v.color.b, v.color.a});
    }
    current_.commands.push_back(command);
}

void GlesRenderer::use(TextureId texture) {
    if (texture != batchTexture_ || batch_.size() + 6 > MAX_BATCH_VERTICES) flush();
    batchTexture_ = texture;
}

void GlesRenderer::drawQuad(TextureId texture, const Vertex corners[4], const std::string& /*debugName*/) {
    static constexpr int QUAD_ORDER[6] = {0, 1, 2, 0, 2, 3};
    if (!program_) return;
    record(texture, corners, QUAD_ORDER, 6);
}

void GlesRenderer::drawTriangles(TextureId texture, const Vertex* vertices, int count,
                                 const std::string& /*debugName*/) {
    if (!program_ || count < 3) return;
    record(texture, vertices, nullptr, count - count % 3);
}

void GlesRenderer::flush() {
    if (batch_.empty() || !program_) {
        batch_.clear();
        return;
    }
    auto found = textures_.find(batchTexture_);
    glBindTexture(GL_TEXTURE_2D, found == textures_.end() || !found->second ? whiteTexture_ : found->second);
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

GlesRenderer::PixelRect GlesRenderer::pixelRect(const Rect& worldRect) const {
    // The same pixels as the SDL backend's clip: its rows are counted from the top edge (the top
    // rounded up, the height rounded up from there), then turned into GL's bottom-up window rows.
    const int left = static_cast<int>(std::floor(worldRect.getMinX() * scaleX_));
    const int width = static_cast<int>(std::ceil(worldRect.size.width * scaleX_));
    const int fromTop =
        static_cast<int>(std::floor((current_.designSize.height - worldRect.getMaxY()) * scaleY_));
    const int height = std::max(0, static_cast<int>(std::ceil(worldRect.size.height * scaleY_)));
    const int top = outputHeight_ - fromTop;
    return {left, top - height, left + std::max(0, width), top};
}

bool GlesRenderer::makeTarget(unsigned& texture, Target& target) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Copied pixel for pixel: no filtering.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, outputWidth_, outputHeight_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete || glGetError() != GL_NO_ERROR) {
        glDeleteFramebuffers(1, &target.framebuffer);
        glDeleteTextures(1, &texture);
        return false;
    }
    target.width = outputWidth_;
    target.height = outputHeight_;
    return true;
}

TextureId GlesRenderer::createTargetTexture(const std::string& debugName) {
    if (!targetsEnabled_ || !program_ || outputWidth_ <= 0 || outputHeight_ <= 0) return 0;
    unsigned texture = 0;
    Target target;
    if (!makeTarget(texture, target)) {
        GT_LOGW("gles", "cannot create the target %s (%dx%d)", debugName.c_str(), outputWidth_,
                outputHeight_);
        return 0;
    }
    const TextureId id = nextId_++;
    textures_[id] = texture;
    targets_[id] = target;
    return id;
}

void GlesRenderer::beginTarget(TextureId target, const Size& designSize, const Color4B& clearColor,
                               const Rect* worldArea) {
    auto it = targets_.find(target);
    if (it == targets_.end() || drawingTarget_ != 0) return;
    if (it->second.width != outputWidth_ || it->second.height != outputHeight_) {
        // The drawable was resized: the picture is made again at its size (and drawn whole).
        unsigned texture = 0;
        Target remade;
        if (!makeTarget(texture, remade)) return;
        glDeleteFramebuffers(1, &it->second.framebuffer);
        glDeleteTextures(1, &textures_[target]);
        textures_[target] = texture;
        remade.version = it->second.version;
        it->second = remade;
        worldArea = nullptr;
    }
    drawingTarget_ = target;
    std::swap(screen_, current_);
    beginFrame(designSize, clearColor);
    targetArea_ = worldArea ? pixelRect(*worldArea) : PixelRect{0, 0, outputWidth_, outputHeight_};
    targetArea_.left = std::max(targetArea_.left, 0);
    targetArea_.bottom = std::max(targetArea_.bottom, 0);
    targetArea_.right = std::min(targetArea_.right, outputWidth_);
    targetArea_.top = std::min(targetArea_.top, outputHeight_);
}

void GlesRenderer::endTarget() {
    if (drawingTarget_ == 0) return;
    Target& target = targets_[drawingTarget_];
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    if (!targetArea_.empty()) replay(targetArea_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ++target.version;
    std::swap(screen_, current_);
    drawingTarget_ = 0;
}

void GlesRenderer::drawTarget(TextureId target) {
    auto it = targets_.find(target);
    if (it == targets_.end() || !program_) return;
    // The whole design area; the texture's row 0 is the picture's bottom row (GL's order).
    const float w = current_.designSize.width, h = current_.designSize.height;
    const Color4B white(255, 255, 255, 255);
    const Vertex corners[4] = {{Vec2(0, 0), Vec2(0, 0), white},
                               {Vec2(w, 0), Vec2(1, 0), white},
                               {Vec2(w, h), Vec2(1, 1), white},
                               {Vec2(0, h), Vec2(0, 1), white}};
    static constexpr int QUAD_ORDER[6] = {0, 1, 2, 0, 2, 3};
    record(target, corners, QUAD_ORDER, 6);
    current_.commands.back().version = it->second.version;
}

void GlesRenderer::setClip(const Rect* worldRect) {
    Command command;
    command.isClip = true;
    command.hasClip = worldRect != nullptr;
    if (worldRect) {
        // The same pixels as the SDL backend's clip: its rows are counted from the top edge (the top
        // rounded up, the height rounded up from there), then turned into GL's bottom-up window rows.
        // Rounding the bottom edge on its own would move a clip on a half pixel by one row.
        const int left = static_cast<int>(std::floor(worldRect->getMinX() * scaleX_));
        const int width = static_cast<int>(std::ceil(worldRect->size.width * scaleX_));
        const int fromTop =
            static_cast<int>(std::floor((current_.designSize.height - worldRect->getMaxY()) * scaleY_));
        const int height = std::max(0, static_cast<int>(std::ceil(worldRect->size.height * scaleY_)));
        const int top = outputHeight_ - fromTop;
        command.clip = {left, top - height, left + std::max(0, width), top};
    }
    current_.commands.push_back(command);
}

bool GlesRenderer::readPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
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
