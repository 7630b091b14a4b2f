// A plain SDL program, written without any of the game's engine: it draws the pictures of draw-list
// files (written by SdlSessionBench from what the engine drew) as fast as SDL allows, and answers each
// picture's median frame time. It is the yardstick the engine's full frames are compared with, run
// alongside the benchmark so that both are timed under the same load.
//
// Usage: PlainSdlDraw software|opengl WIDTH HEIGHT, then commands on standard input, one a line:
//   load FILE           reads textures and pictures (below); answers "loaded"
//   draw NAME FRAMES    draws the picture FRAMES times; answers "NAME MEDIAN_US"
//   floor FRAMES        a clear and one opaque full-screen copy; answers "floor MEDIAN_US"
// File (text, one item a line; positions in output pixels, origin top-left, y down):
//   texture ID WIDTH HEIGHT RAWFILE          straight RGBA8 pixels, row 0 at the top
//   screen NAME                              starts a picture
//   clear R G B A
//   quad TEX then 4 x (X Y U V R G B A)      corners bottom-left, bottom-right, top-right, top-left
//   tris TEX N then N x (X Y U V R G B A)
//   clip X Y W H | noclip
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// SDL_RenderGeometryRaw reads these fields in place, with sizeof(Vertex) as the stride. It takes
// x, y and u, v as pairs of floats, so each pair must stay adjacent and in this order.
struct Vertex {
    float x, y, u, v;
    SDL_Color color;
};

// One step of a picture. Quad and Tris use texture and vertices, and Clip uses only the rectangle.
// A quad must hold exactly four vertices, since uprightQuad and QUAD_INDICES address corners 0 to
// 3 without checking the size.
struct Op {
    enum Kind { Quad, Tris, Clip, NoClip } kind = Quad;
    int texture = 0;
    std::vector<Vertex> vertices;
    SDL_Rect clip{};
};

// The ops run in file order, which is also the painting order. A clip applies to the ops after it
// until the next clip or noclip.
struct Picture {
    std::string name;
    SDL_Color clear{0, 0, 0, 255};
    std::vector<Op> ops;
};

struct TextureInfo {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
};

// Corners up to a hundredth of a pixel apart count as aligned, so float noise in the file does not
// push an upright quad onto the slower triangle path.
bool near(float a, float b) {
    return std::fabs(a - b) <= 0.01f;
}

// Turns a texture coordinate into a texel edge, or -1 when it falls between texels. With size 512,
// 0.25 gives 128, while 0.3 gives 153.6, which is 0.4 from the nearest edge, and so returns -1.
int wholePixel(float uv, int size) {
    const float pixel = uv * static_cast<float>(size);
    const float rounded = std::round(pixel);
    return std::fabs(pixel - rounded) <= 0.01f ? static_cast<int>(rounded) : -1;
}

bool sameColor(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class Drawer {
public:
    explicit Drawer(SDL_Renderer* renderer) : renderer_(renderer) {}
    // Keyed by the id used in the files. The load step in main fills the map and main destroys the
    // textures at exit; Drawer only looks them up.
    std::map<int, TextureInfo> textures;

    void draw(const Picture& picture) {
        // The clip rectangle is renderer state that outlives a picture, so without this reset the
        // last clip of one frame would cut the first ops of the next.
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, picture.clear.r, picture.clear.g, picture.clear.b, picture.clear.a);
        SDL_RenderClear(renderer_);
        for (const Op& op : picture.ops) {
            switch (op.kind) {
            case Op::Clip:
                SDL_RenderSetClipRect(renderer_, &op.clip);
                break;
            case Op::NoClip:
                SDL_RenderSetClipRect(renderer_, nullptr);
                break;
            case Op::Quad:
                // uprightQuad returns true once the quad is dealt with, even if there was nothing
                // to draw. Only false sends it on to geometry as two triangles, so a quad is never
                // drawn twice.
                if (!uprightQuad(op)) geometry(op, true);
                break;
            case Op::Tris:
                geometry(op, false);
                break;
            }
        }
    }

private:
    // Null for an id with no texture loaded; geometry then draws with the vertex colours alone.
    SDL_Texture* lookup(int id) const {
        auto it = textures.find(id);
        return it == textures.end() ? nullptr : it->second.texture;
    }

    // A rectangle fill or a blit when the quad is an upright rectangle of one colour.
    bool uprightQuad(const Op& op) {
        const Vertex* c = op.vertices.data();
        if (!near(c[0].x, c[3].x) || !near(c[1].x, c[2].x) || !near(c[0].y, c[1].y) || !near(c[2].y, c[3].y))
            return false;
        // A fill or copy takes a single colour, so a quad with a gradient across its corners is
        // left to geometry.
        for (int i = 1; i < 4; ++i)
            if (!sameColor(c[0].color, c[i].color)) return false;
        // Edges snap to whole pixels, so x from 10.4 to 50.6 becomes 10 to 51, 41 pixels wide. Min
        // and max accept corners given in mirrored order.
        const float left = std::round(std::min(c[0].x, c[1].x)), right = std::round(std::max(c[0].x, c[1].x));
        const float top = std::round(std::min(c[0].y, c[3].y)), bottom = std::round(std::max(c[0].y, c[3].y));
        const SDL_Color color = c[0].color;
        if (op.texture == 0) {
            // A rectangle that rounds to no width or height covers nothing. It counts as handled,
            // so geometry does not draw it either.
            if (right <= left || bottom <= top) return true;
            // An opaque fill replaces what is below it, so it can skip the cost of blending.
            SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
            const SDL_FRect rect{left, top, right - left, bottom - top};
            SDL_RenderFillRectF(renderer_, &rect);
            return true;
        }
        auto it = textures.find(op.texture);
        if (it == textures.end()) return false;
        const TextureInfo& info = it->second;
        // u may change only from left to right and v only from bottom to top. Texture coordinates
        // that are rotated or skewed cannot be expressed as a source rectangle.
        if (c[0].u != c[3].u || c[1].u != c[2].u || c[0].v != c[1].v || c[2].v != c[3].v) return false;
        const int uA = wholePixel(std::min(c[0].u, c[1].u), info.width);
        const int uB = wholePixel(std::max(c[0].u, c[1].u), info.width);
        const int vA = wholePixel(std::min(c[0].v, c[3].v), info.height);
        const int vB = wholePixel(std::max(c[0].v, c[3].v), info.height);
        // The source SDL_Rect holds integers, so edges between texels, negative ones and empty
        // ranges go to geometry, which takes the coordinates as floats.
        if (uA < 0 || uB < 0 || vA < 0 || vB < 0 || uB <= uA || vB <= vA) return false;
        if (right <= left || bottom <= top) return true;
        int flip = SDL_FLIP_NONE;
        // A flip is needed only when position and texture run in opposite directions. With x going
        // from 100 down to 50 while u goes from 0 to 1, the two tests differ and the copy is
        // mirrored; if u also falls, the two reversals cancel out.
        if ((c[1].x > c[0].x) != (c[1].u > c[0].u)) flip |= SDL_FLIP_HORIZONTAL;
        if ((c[3].y < c[0].y) != (c[3].v < c[0].v)) flip |= SDL_FLIP_VERTICAL;
        const SDL_Rect src{uA, vA, uB - uA, vB - vA};
        const SDL_FRect dst{left, top, right - left, bottom - top};
        // Colour and alpha modulation stay on the texture after a copy, so they are set every
        // time, even for white; otherwise the tint of an earlier quad would carry over.
        SDL_SetTextureColorMod(info.texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(info.texture, color.a);
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(renderer_, info.texture, &src, &dst);
        else
            SDL_RenderCopyExF(renderer_, info.texture, &src, &dst, 0.0, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
        return true;
    }

    // A quad is drawn as triangles 0-1-2 and 0-2-3, which share the diagonal from bottom-left to
    // top-right. Tris pass no indices, so each three consecutive vertices form a triangle.
    void geometry(const Op& op, bool quad) {
        static const int QUAD_INDICES[6] = {0, 1, 2, 0, 2, 3};
        SDL_Texture* texture = lookup(op.texture);
        // Without a texture SDL blends by the renderer's draw mode, which draw or an opaque fill
        // may have left at none. With one, the texture's own mode applies, set when it was loaded.
        if (!texture) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        const Vertex* v = op.vertices.data();
        SDL_RenderGeometryRaw(renderer_, texture, &v[0].x, sizeof(Vertex), &v[0].color, sizeof(Vertex),
                              &v[0].u, sizeof(Vertex), static_cast<int>(op.vertices.size()),
                              quad ? QUAD_INDICES : nullptr, quad ? 6 : 0,
                              quad ? static_cast<int>(sizeof(int)) : 0);
    }

    // Not owned: main creates it and destroys it after the textures.
    SDL_Renderer* renderer_;
};

// Returns false as soon as a vertex is incomplete, and the caller then drops the whole op rather
// than draw part of a shape.
bool readVertices(std::istringstream& in, int count, std::vector<Vertex>& out) {
    for (int i = 0; i < count; ++i) {
        Vertex v{};
        // Channels are read as int because extracting into a Uint8 would take a single character
        // instead of a number.
        int r = 0, g = 0, b = 0, a = 0;
        if (!(in >> v.x >> v.y >> v.u >> v.v >> r >> g >> b >> a)) return false;
        v.color = {static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b),
                   static_cast<Uint8>(a)};
        out.push_back(v);
    }
    return true;
}

// Takes a copy because it sorts. An even count gives the upper of the two middle values: 1, 2, 3,
// 4 gives 3.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: PlainSdlDraw software|opengl WIDTH HEIGHT (commands on stdin)\n");
        return 2;
    }
    const bool software = std::string(argv[1]) == "software";
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    SDL_Surface* surface = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (software) {
        // The software renderer draws straight into this memory surface and needs no window, so
        // the surface must outlive the renderer.
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    } else if (SDL_VideoInit("offscreen") == 0) {
        window = SDL_CreateWindow("plain", 0, 0, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    }
    if (!renderer) {
        std::fprintf(stderr, "PlainSdlDraw: no renderer: %s\n", SDL_GetError());
        return 1;
    }
    // Textures in the target's own format: the software blitter's fast paths need matching formats.
    const Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    Drawer drawer(renderer);
    std::map<std::string, Picture> pictures;

    // Reads one file line by line into drawer.textures and pictures. Both keep their contents
    // between loads, so later files add to earlier ones and can use their textures.
    auto load = [&](const std::string& path) {
        std::ifstream file(path);
        std::string line;
        Picture* picture = nullptr;
        while (std::getline(file, line)) {
            std::istringstream in(line);
            std::string word;
            in >> word;
            if (word == "texture") {
                int id = 0, w = 0, h = 0;
                std::string raw;
                in >> id >> w >> h >> raw;
                // The first texture under an id stays, so files that repeat a texture line do not
                // upload it again or lose track of the existing SDL_Texture.
                if (drawer.textures.count(id) || w <= 0 || h <= 0) continue;
                std::ifstream pixels(raw, std::ios::binary);
                std::vector<Uint8> rgba(static_cast<std::size_t>(w) * h * 4);
                pixels.read(reinterpret_cast<char*>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
                std::vector<Uint8> converted(rgba.size());
                // The file's bytes run R, G, B, A, which RGBA32 describes on either byte order.
                // Both pitches are w * 4 because rows are packed without padding.
                SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4, format, converted.data(),
                                  w * 4);
                SDL_Texture* texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, w, h);
                if (!texture) continue;
                SDL_UpdateTexture(texture, nullptr, converted.data(), w * 4);
                SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
                drawer.textures[id] = {texture, w, h};
            } else if (word == "screen") {
                std::string name;
                in >> name;
                // Map elements do not move when others are inserted, so the pointer stays valid
                // for the lines that follow. A repeated name starts again from an empty picture.
                picture = &pictures[name];
                *picture = Picture{};
                picture->name = name;
            } else if (!picture) {
                // Drawing lines before the first screen line have no picture to go into and are
                // skipped.
                continue;
            } else if (word == "clear") {
                int r = 0, g = 0, b = 0, a = 0;
                in >> r >> g >> b >> a;
                picture->clear = {static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b),
                                  static_cast<Uint8>(a)};
            } else if (word == "quad" || word == "tris") {
                Op op;
                op.kind = word == "quad" ? Op::Quad : Op::Tris;
                int count = 4;
                in >> op.texture;
                if (op.kind == Op::Tris) in >> count;
                if (readVertices(in, count, op.vertices)) picture->ops.push_back(std::move(op));
            } else if (word == "clip") {
                Op op;
                op.kind = Op::Clip;
                in >> op.clip.x >> op.clip.y >> op.clip.w >> op.clip.h;
                picture->ops.push_back(op);
            } else if (word == "noclip") {
                Op op;
                op.kind = Op::NoClip;
                picture->ops.push_back(op);
            }
        }
    };
    // SDL queues draw calls, so the flush makes them run inside the timed span. A graphics
    // processor may still be working after that; reading back one pixel waits for it. The software
    // renderer has already drawn into the surface by then.
    auto finish = [&] {
        SDL_RenderFlush(renderer);
        if (!software) {
            Uint32 pixel = 0;
            SDL_Rect one{0, 0, 1, 1};
            SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        }
    };
    // Draws one untimed frame first, so that first-use costs stay out of the samples, then times
    // each frame up to the end of finish. The median in seconds becomes microseconds: 0.0025 gives
    // 2500.
    auto timeFrames = [&](int frames, auto&& drawOnce) {
        drawOnce();
        finish();
        std::vector<double> times;
        for (int i = 0; i < frames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            drawOnce();
            finish();
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return median(times) * 1e6;
    };
    // The floor: a clear and one opaque full-screen copy, no scaling.
    std::vector<Uint32> full(static_cast<std::size_t>(width) * height, 0xff406080u);
    SDL_Texture* screen = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, width, height);
    SDL_UpdateTexture(screen, nullptr, full.data(), width * 4);
    // The texture is as large as the output and is copied without blending, so the floor measures
    // plain pixel copying.
    SDL_SetTextureBlendMode(screen, SDL_BLENDMODE_NONE);

    std::string line;
    // Each input line gets one line of answer, in order, until standard input closes.
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command, argument;
        int frames = 1;
        in >> command >> argument;
        if (command == "load") {
            load(argument);
            std::printf("loaded\n");
        } else if (command == "draw") {
            in >> frames;
            // An unknown name is answered with a time of 0.0, so the caller still gets its line.
            auto it = pictures.find(argument);
            const double us =
                it == pictures.end() ? 0 : timeFrames(std::max(1, frames), [&] { drawer.draw(it->second); });
            std::printf("%s %.1f\n", argument.c_str(), us);
        } else if (command == "floor") {
            // Here the second word is the frame count. Text that is not a number reads as 0 and is
            // raised to 1.
            frames = std::max(1, std::atoi(argument.c_str()));
            std::printf("floor %.1f\n", timeFrames(frames, [&] {
                            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
                            SDL_RenderClear(renderer);
                            SDL_RenderCopy(renderer, screen, nullptr, nullptr);
                        }));
        } else {
            std::printf("unknown\n");
        }
        // Output to a pipe is buffered in blocks, so without this flush a caller waiting for the
        // answer before its next command would wait forever.
        std::fflush(stdout);
    }
    // Textures go first, because destroying the renderer frees those it still holds. The renderer
    // goes before the window or surface it draws to.
    SDL_DestroyTexture(screen);
    for (auto& [id, info] : drawer.textures)
        SDL_DestroyTexture(info.texture);
    SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (surface) SDL_FreeSurface(surface);
    if (!software) SDL_VideoQuit();
    return 0;
}
