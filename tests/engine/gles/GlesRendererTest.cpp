// The GLES2 renderer on Mesa (EGL pbuffer, no display) against the SDL software renderer: the same
// primitives and the same game screens, compared pixel by pixel at chosen points. Edges differ between
// rasterisers (sub-pixel coverage, filtering), so a screen passes when at least MIN_MATCHING of a grid of
// sample points agree within CHANNEL_TOLERANCE on every channel; primitives are sampled away from edges
// and must all agree.
#include "engine/backends/gles/GlesRenderer.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/backends/sdl/SdlWindow.h"
#include "engine/base/Random.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ImageView.h"
#include "game/app/AppContext.h"
#include "game/content/GameUtils.h"
#include "game/core/Navigator.h"
#include "game/core/VGame.h"
#include "game/platform/Port.h"
#include "game/scenes/HomeScene.h"
#include "game/scenes/StageSelectScene.h"
#include "tests/engine/gles/EglPbuffer.h"
#include "tests/support/HeadlessApp.h"
#include "tests/support/RecordingPort.h"
#include "tests/support/TestContext.h"
#include "tests/support/WhiteAlphaPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using engine::Color4B;
using engine::Vec2;
using engine::Vertex;

constexpr int OUT_W = 540;
constexpr int OUT_H = 960;
constexpr int CHANNEL_TOLERANCE = 24;
constexpr double MIN_MATCHING = 0.97;
constexpr int GRID_STEP = 9; // pixels between screen sample points

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

bool close(const uint8_t* a, const uint8_t* b) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(a[c]) - int(b[c])) > CHANNEL_TOLERANCE) return false;
    return true;
}

// Both renderers, drawing the same thing, read back as straight RGBA.
class Pair {
public:
    Pair() : egl(OUT_W, OUT_H) {
        window = engine::SdlWindow::open({OUT_W, OUT_H, true, "test"});
        if (window) {
            sdl = std::make_unique<engine::SdlRenderer>(window->renderer(), window->offscreenSurface());
            sdl->setPresentOnEndFrame(false);
        }
        if (egl.ok()) {
            gles = std::make_unique<engine::GlesRenderer>();
            gles->setOutputSize(OUT_W, OUT_H);
        }
    }
    bool ready() const { return sdl && gles && gles->isReady(); }

    // Runs `draw` on each renderer (design points = pixels unless `design` says otherwise) and reads both
    // frames back.
    void draw(const std::function<void(engine::Renderer&)>& paint, engine::Size design = {OUT_W, OUT_H}) {
        for (engine::Renderer* r :
             {static_cast<engine::Renderer*>(sdl.get()), static_cast<engine::Renderer*>(gles.get())}) {
            r->beginFrame(design, Color4B(255, 255, 255, 255));
            paint(*r);
            r->endFrame();
        }
        sdl->readPixels(soft.width, soft.height, soft.rgba);
        gles->readPixels(hard.width, hard.height, hard.rgba);
    }

    EglPbuffer egl;
    std::unique_ptr<engine::SdlWindow> window;
    std::unique_ptr<engine::SdlRenderer> sdl;
    std::unique_ptr<engine::GlesRenderer> gles;
    Image soft, hard;
};

engine::TextureId upload(engine::Renderer& r, const std::vector<uint8_t>& rgba, int w, int h) {
    return r.createTexture(w, h, rgba.data(), "test");
}

void quad(engine::Renderer& r, engine::TextureId texture, float x, float y, float w, float h, Color4B color) {
    const Vertex corners[4] = {{Vec2(x, y), Vec2(0, 1), color},
                               {Vec2(x + w, y), Vec2(1, 1), color},
                               {Vec2(x + w, y + h), Vec2(1, 0), color},
                               {Vec2(x, y + h), Vec2(0, 0), color}};
    r.drawQuad(texture, corners, "test");
}

TEST(GlesRendererTest, PrimitivesMatchTheSoftwareRenderer) {
    Pair pair;
    if (!pair.ready()) GTEST_SKIP() << "no ES 2 context here: " << pair.egl.error();

    // A 4x4 image: the left half opaque red, the right half green at half alpha.
    std::vector<uint8_t> image(4 * 4 * 4);
    for (int i = 0; i < 16; ++i) {
        const bool right = (i % 4) >= 2;
        uint8_t* p = &image[i * 4];
        p[0] = right ? 0 : 255;
        p[1] = right ? 255 : 0;
        p[2] = 0;
        p[3] = right ? 128 : 255;
    }
    pair.draw([&](engine::Renderer& r) {
        const engine::TextureId texture = upload(r, image, 4, 4);
        quad(r, 0, 20, 20, 200, 200, Color4B(0, 0, 255, 255));             // solid blue
        quad(r, 0, 120, 120, 200, 200, Color4B(255, 0, 0, 128));           // half red over it
        quad(r, texture, 300, 20, 200, 200, Color4B(255, 255, 255, 255));  // texture as is
        quad(r, texture, 300, 300, 200, 200, Color4B(128, 128, 255, 255)); // tinted
        quad(r, texture, 300, 600, 200, 200, Color4B(255, 255, 255, 64));  // faded
        const engine::Rect clip(40, 600, 100, 100);
        r.setClip(&clip);
        quad(r, 0, 0, 550, 300, 300, Color4B(0, 160, 0, 255)); // only the clip shows
        r.setClip(nullptr);
        const Vertex triangle[3] = {{Vec2(20, 850), Vec2(0, 0), Color4B(200, 100, 0, 255)},
                                    {Vec2(260, 850), Vec2(0, 0), Color4B(200, 100, 0, 255)},
                                    {Vec2(20, 950), Vec2(0, 0), Color4B(200, 100, 0, 255)}};
        r.drawTriangles(0, triangle, 3, "test");
    });
    // Sample points (design points, y up) well inside or outside each shape.
    const Vec2 points[] = {{60, 60},   {170, 170}, {280, 280}, {10, 10},   {340, 120}, {460, 120},
                           {340, 400}, {460, 400}, {340, 700}, {460, 700}, {90, 650},  {20, 600},
                           {200, 650}, {90, 580},  {60, 870},  {240, 940}, {520, 940}};
    for (const Vec2& p : points) {
        const int x = static_cast<int>(p.x), y = OUT_H - 1 - static_cast<int>(p.y);
        const uint8_t* s = pair.soft.at(x, y);
        const uint8_t* g = pair.hard.at(x, y);
        EXPECT_TRUE(close(s, g)) << "at (" << p.x << ", " << p.y << "): software (" << int(s[0]) << ", "
                                 << int(s[1]) << ", " << int(s[2]) << "), gles (" << int(g[0]) << ", "
                                 << int(g[1]) << ", " << int(g[2]) << ")";
    }
}

// A clip keeps drawing inside its box on every edge, exactly where the software renderer keeps it: the
// pixel rows and columns just inside and just outside each of the four edges, at both ends and the
// middle of the edge. Clips on whole pixels, on fractions of a pixel (rounded outwards, as the software
// renderer does), at the frame's corners and with design points scaled to the output.
struct ClipCase {
    const char* name;
    engine::Size design;
    engine::Rect clip; // design points, origin bottom-left
};

TEST(GlesRendererTest, EveryEdgeOfAClipMatchesTheSoftwareRenderer) {
    Pair pair;
    if (!pair.ready()) GTEST_SKIP() << "no ES 2 context here: " << pair.egl.error();
    const ClipCase cases[] = {
        {"whole pixels", {OUT_W, OUT_H}, {40, 600, 100, 80}},
        {"fractions of a pixel", {OUT_W, OUT_H}, {60.5f, 300.25f, 120.5f, 90.6f}},
        {"half-pixel offsets", {OUT_W, OUT_H}, {60.5f, 300.5f, 120, 80}},
        {"bottom-left corner", {OUT_W, OUT_H}, {0, 0, 70, 50}},
        {"top-right corner", {OUT_W, OUT_H}, {OUT_W - 70, OUT_H - 50, 70, 50}},
        {"scaled design", {OUT_W * 2, OUT_H * 2}, {301, 501, 199, 151}},
    };
    const Color4B inside(0, 160, 0, 255);
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        pair.draw(
            [&](engine::Renderer& r) {
                r.setClip(&c.clip);
                quad(r, 0, 0, 0, c.design.width, c.design.height, inside);
                r.setClip(nullptr);
            },
            c.design);
        // The clip in output pixels, rows counted from the top, rounded outwards: [left, right) x [top,
        // bottom).
        const float sx = OUT_W / c.design.width, sy = OUT_H / c.design.height;
        const int left = static_cast<int>(std::floor(c.clip.getMinX() * sx));
        const int right = left + static_cast<int>(std::ceil(c.clip.size.width * sx));
        const int top = static_cast<int>(std::floor((c.design.height - c.clip.getMaxY()) * sy));
        const int bottom = top + static_cast<int>(std::ceil(c.clip.size.height * sy));
        struct Sample {
            int x, y;
            bool in;
        };
        std::vector<Sample> samples;
        for (const int x : {left, (left + right) / 2, right - 1}) {
            samples.push_back({x, top, true});
            samples.push_back({x, top - 1, false});
            samples.push_back({x, bottom - 1, true});
            samples.push_back({x, bottom, false});
        }
        for (const int y : {top, (top + bottom) / 2, bottom - 1}) {
            samples.push_back({left, y, true});
            samples.push_back({left - 1, y, false});
            samples.push_back({right - 1, y, true});
            samples.push_back({right, y, false});
        }
        for (const Sample& p : samples) {
            if (p.x < 0 || p.y < 0 || p.x >= OUT_W || p.y >= OUT_H) continue; // beyond the frame's edge
            const uint8_t* s = pair.soft.at(p.x, p.y);
            const uint8_t* g = pair.hard.at(p.x, p.y);
            const uint8_t expected[3] = {p.in ? inside.r : uint8_t(255), p.in ? inside.g : uint8_t(255),
                                         p.in ? inside.b : uint8_t(255)};
            EXPECT_TRUE(close(s, expected)) << "software at pixel (" << p.x << ", " << p.y << ")";
            EXPECT_TRUE(close(g, s)) << "at pixel (" << p.x << ", " << p.y << ") "
                                     << (p.in ? "inside" : "outside") << ": software (" << int(s[0]) << ", "
                                     << int(s[1]) << ", " << int(s[2]) << "), gles (" << int(g[0]) << ", "
                                     << int(g[1]) << ", " << int(g[2]) << ")";
        }
    }
}

// Partial redraws (only where this frame differs from the last) give exactly the pixels of a whole
// redraw, frame after frame: a moved quad, an inserted one, an unchanged frame, a changed clip, and
// changes far apart in one frame, which redraw their own areas rather than the box around them all.
TEST(GlesRendererTest, PartialRedrawsMatchWholeRedraws) {
    EglPbuffer egl(OUT_W, OUT_H);
    if (!egl.ok()) GTEST_SKIP() << "no ES 2 context here: " << egl.error();
    engine::GlesRenderer partial, whole;
    ASSERT_TRUE(partial.isReady() && whole.isReady());
    partial.setOutputSize(OUT_W, OUT_H);
    whole.setOutputSize(OUT_W, OUT_H);
    partial.setPartialRedraw(true);
    std::vector<uint8_t> image(8 * 8 * 4, 200);
    const engine::TextureId partialTexture = upload(partial, image, 8, 8);
    const engine::TextureId wholeTexture = upload(whole, image, 8, 8);

    struct Scene {
        float movingX;
        bool inserted;
        bool clipped;
        uint8_t cornerAlpha;
    };
    const Scene frames[] = {{100, false, false, 90}, {140, false, false, 90}, {140, true, false, 90},
                            {140, true, false, 90},  {140, true, true, 90},   {60, false, false, 90},
                            {100, true, false, 200}, {60, false, false, 90}};
    constexpr std::size_t APART = 6; // the moved quad, the inserted one and the corner all change
    auto paint = [&](engine::Renderer& r, engine::TextureId texture, const Scene& scene) {
        r.beginFrame(engine::Size(OUT_W, OUT_H), Color4B(30, 20, 50, 255));
        quad(r, 0, 0, 0, OUT_W, 300, Color4B(60, 40, 90, 255));
        quad(r, texture, scene.movingX, 50, 120, 120, Color4B(255, 200, 100, 200));
        if (scene.inserted) quad(r, 0, 300, 400, 90, 60, Color4B(0, 200, 0, 128));
        const engine::Rect clip(20, 500, 200, 150);
        if (scene.clipped) r.setClip(&clip);
        quad(r, texture, 0, 450, 400, 300, Color4B(120, 120, 255, 255));
        r.setClip(nullptr);
        quad(r, 0, 400, 800, 100, 100, Color4B(255, 255, 255, scene.cornerAlpha));
        r.endFrame();
    };
    unsigned drawnBefore = 0;
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        paint(partial, partialTexture, frames[i]);
        Image a;
        partial.readPixels(a.width, a.height, a.rgba);
        paint(whole, wholeTexture, frames[i]);
        Image b;
        whole.readPixels(b.width, b.height, b.rgba);
        // Both share the pbuffer: the whole redraw leaves frame i there, which is what the partial
        // renderer's next frame builds on (its own frame i, when this check passes).
        EXPECT_TRUE(a.rgba == b.rgba) << "frame " << i;
        if (i == 3) {
            EXPECT_EQ(partial.framesDrawn(), drawnBefore) << "an unchanged frame draws nothing";
        }
        if (i == 1) {
            EXPECT_LT(partial.pixelsRedrawnLastFrame(), OUT_W * OUT_H / 4) << "a moved quad redraws its area";
        }
        if (i == APART || i == APART + 1) {
            // The box around the three spans 60..500 x 50..900; their own areas are a tenth of it.
            EXPECT_LT(partial.pixelsRedrawnLastFrame(), OUT_W * OUT_H / 8) << "frame " << i;
        }
        drawnBefore = partial.framesDrawn();
    }
}

// Fraction of grid points that agree.
double agreement(const Image& a, const Image& b) {
    int total = 0, same = 0;
    for (int y = GRID_STEP / 2; y < a.height; y += GRID_STEP)
        for (int x = GRID_STEP / 2; x < a.width; x += GRID_STEP) {
            ++total;
            if (close(a.at(x, y), b.at(x, y))) ++same;
        }
    return total ? static_cast<double>(same) / total : 0;
}

// The game on its clock with the given renderer: the splash, the board with its tutorial, the stages of
// "animals" and stage 1 after its demonstration. Same seed, same input, so the screens are the same.
std::vector<Image> playScreens(engine::Renderer& renderer, const std::function<Image()>& read) {
    std::vector<Image> screens;
    // Same draws in both runs: the engine's generator seeded, the shuffles' own generator back at its
    // start (it is never reseeded in the game, so a second run in one process would shuffle anew).
    engine::seedRandom(16);
    game::GameUtils::shuffleEngine() = std::mt19937();
    testing_support::RecordingPort port;
    testing_support::HeadlessApp app{engine::Size{OUT_W, OUT_H}};
    app.engine().setRenderer(&renderer);
    auto context = std::make_unique<testing_support::TestContext>(app.engine(), &port);
    auto capture = [&] {
        app.engine().drawFrame();
        screens.push_back(read());
    };
    auto layer = [&]() -> engine::Node* {
        engine::Scene* scene = app.engine().getRunningScene();
        return scene && !scene->getChildren().empty() ? scene->getChildren().front().get() : nullptr;
    };
    if (context->launch()) {
        app.advance(1.0f);
        capture();
        app.advance(3.5f);
        capture();
        if (auto* board = dynamic_cast<game::HomeScene*>(layer())) {
            app.tapNode(board->getTile("animals"));
            app.advance(2.5f);
            capture();
            if (auto* stages = dynamic_cast<game::StageSelectScene*>(layer())) {
                app.tapNode(stages->getStageKey(1));
                app.advance(2.5f);
                capture();
            }
        }
    }
    context.reset();
    return screens;
}

TEST(GlesRendererTest, GameScreensMatchTheSoftwareRenderer) {
    Pair pair;
    if (!pair.ready()) GTEST_SKIP() << "no ES 2 context here: " << pair.egl.error();
    const auto softScreens = playScreens(*pair.sdl, [&] {
        Image image;
        pair.sdl->readPixels(image.width, image.height, image.rgba);
        return image;
    });
    pair.gles->setPartialRedraw(true); // as the browser draws
    const auto glesScreens = playScreens(*pair.gles, [&] {
        Image image;
        pair.gles->readPixels(image.width, image.height, image.rgba);
        return image;
    });
    ASSERT_EQ(softScreens.size(), 4u);
    ASSERT_EQ(glesScreens.size(), softScreens.size());
    for (std::size_t i = 0; i < softScreens.size(); ++i)
        EXPECT_GE(agreement(softScreens[i], glesScreens[i]), MIN_MATCHING) << "screen " << i;
}

} // namespace

// An off-screen picture made before a lost context is there again after the restore, under the same
// handle: draws go into it and it copies onto the frame (the engine keeps the handle of the picture below
// its overlays while a screen that can show one is up).
TEST(GlesRendererTest, AnOffScreenPictureComesBackAfterALostContext) {
    auto egl = std::make_unique<EglPbuffer>(OUT_W, OUT_H);
    if (!egl->ok()) GTEST_SKIP() << "no ES 2 context here: " << egl->error();
    engine::GlesRenderer renderer;
    renderer.setOutputSize(OUT_W, OUT_H);
    renderer.setTargetsEnabled(true);
    const engine::TextureId target = renderer.createTargetTexture("below the overlay");
    ASSERT_NE(target, 0u);
    renderer.contextLost();
    egl.reset();
    egl = std::make_unique<EglPbuffer>(OUT_W, OUT_H);
    ASSERT_TRUE(egl->ok()) << egl->error();
    ASSERT_TRUE(renderer.contextRestored());

    const engine::Size size(OUT_W, OUT_H);
    renderer.beginTarget(target, size, Color4B(200, 30, 30, 255), nullptr);
    quad(renderer, 0, 100, 100, 200, 200, Color4B(30, 200, 30, 255));
    renderer.endTarget();
    renderer.beginFrame(size, Color4B(255, 255, 255, 255));
    renderer.drawTarget(target);
    renderer.endFrame();
    Image frame;
    ASSERT_TRUE(renderer.readPixels(frame.width, frame.height, frame.rgba));
    auto at = [&](int x, int yFromBottom) {
        const uint8_t* p = &frame.rgba[(static_cast<std::size_t>(OUT_H - 1 - yFromBottom) * OUT_W + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(200, 200), (std::vector<int>{30, 200, 30})) << "the draw into the picture";
    EXPECT_EQ(at(20, 20), (std::vector<int>{200, 30, 30})) << "the picture's clear colour";
}

// A lost context (WebGL can lose it at any time): textures made before the loss and during it draw
// again once a new context is current and contextRestored() has run, under the same handles, from a
// kept copy or, for a file the pixel source gives back, from the file again (no copy kept); one whose
// file cannot be given back, and one destroyed during the loss, draw as a solid colour.
TEST(GlesRendererTest, TexturesComeBackAfterALostContext) {
    auto egl = std::make_unique<EglPbuffer>(OUT_W, OUT_H);
    if (!egl->ok()) GTEST_SKIP() << "no ES 2 context here: " << egl->error();
    engine::GlesRenderer renderer;
    renderer.setKeepPixels(true);
    renderer.setOutputSize(OUT_W, OUT_H);
    renderer.setPartialRedraw(true);
    struct Case {
        const char* name;
        Color4B texel;
        float x;
        bool comesBack;
        engine::TextureId id = 0;
    };
    Case cases[] = {{"made before the loss", Color4B(200, 40, 40, 255), 20, true},
                    {"made during the loss", Color4B(40, 200, 40, 255), 150, true},
                    {"destroyed during the loss", Color4B(40, 40, 200, 255), 280, false},
                    {"file.png", Color4B(200, 200, 40, 255), 410, true},
                    {"gone.png", Color4B(40, 200, 200, 255), 410, false}};
    auto pixelsOf = [](Color4B texel) {
        std::vector<uint8_t> pixels(8 * 8 * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = texel.r, pixels[i + 1] = texel.g, pixels[i + 2] = texel.b, pixels[i + 3] = texel.a;
        }
        return pixels;
    };
    // The files: file.png is still there, gone.png is not.
    renderer.setPixelSource([](const std::string& name) { return name.ends_with(".png"); },
                            [&](const std::string& name, int width, int height, std::vector<uint8_t>& rgba) {
                                if (name != "file.png" || width != 8 || height != 8) return false;
                                rgba = pixelsOf(cases[3].texel);
                                return true;
                            });
    auto make = [&](Case& c) { c.id = renderer.createTexture(8, 8, pixelsOf(c.texel).data(), c.name); };
    make(cases[0]);
    make(cases[2]);
    make(cases[3]);
    make(cases[4]);
    EXPECT_EQ(renderer.keptPixelBytes(), 2u * 8 * 8 * 4) << "files are not copied";
    renderer.contextLost();
    EXPECT_TRUE(renderer.isContextLost());
    make(cases[1]);
    EXPECT_NE(cases[1].id, 0u) << "a texture made without a context still gets its handle";
    renderer.destroyTexture(cases[2].id);
    // A new context: none of the old one's objects exist in it.
    egl.reset();
    egl = std::make_unique<EglPbuffer>(OUT_W, OUT_H);
    ASSERT_TRUE(egl->ok()) << egl->error();
    ASSERT_TRUE(renderer.contextRestored());
    EXPECT_FALSE(renderer.isContextLost());
    for (int round = 0; round < 2; ++round) {
        // The last two share a place: each is drawn alone.
        renderer.beginFrame(engine::Size(OUT_W, OUT_H), Color4B(255, 255, 255, 255));
        for (int i = 0; i < 5; ++i)
            if (i < 3 || i == 3 + round)
                quad(renderer, cases[i].id, cases[i].x, 100, 120, 120, Color4B(255, 255, 255, 255));
        renderer.endFrame();
        Image frame;
        ASSERT_TRUE(renderer.readPixels(frame.width, frame.height, frame.rgba));
        for (int i = 0; i < 5; ++i) {
            if (i >= 3 && i != 3 + round) continue;
            const Case& c = cases[i];
            // Centre of the quad, rows counted from the top; a texture that did not come back is white.
            const uint8_t* pixel = frame.at(static_cast<int>(c.x) + 60, OUT_H - 160);
            const uint8_t expected[3] = {c.comesBack ? c.texel.r : uint8_t(255),
                                         c.comesBack ? c.texel.g : uint8_t(255),
                                         c.comesBack ? c.texel.b : uint8_t(255)};
            EXPECT_TRUE(close(pixel, expected))
                << c.name << ": " << int(pixel[0]) << "," << int(pixel[1]) << "," << int(pixel[2]);
        }
    }
}

// A white image given by its alpha alone (a font page) draws exactly as the same image in RGBA, tinted,
// scaled and turned, and again after a lost context; its kept copy is one byte a pixel.
TEST(GlesRendererTest, AWhiteImageByItsAlphaDrawsAsItsRgba) {
    auto egl = std::make_unique<EglPbuffer>(OUT_W, OUT_H);
    if (!egl->ok()) GTEST_SKIP() << "no ES 2 context here: " << egl->error();
    engine::GlesRenderer renderer;
    renderer.setKeepPixels(true);
    renderer.setOutputSize(OUT_W, OUT_H);
    const testing_support::WhiteAlphaPicture picture;
    constexpr int W = testing_support::WhiteAlphaPicture::W, H = testing_support::WhiteAlphaPicture::H;
    const std::vector<uint8_t>& alpha = picture.alpha;
    const std::vector<uint8_t>& rgba = picture.rgba;
    const engine::TextureId byAlpha = renderer.createWhiteAlphaTexture(W, H, alpha.data(), "alpha");
    const engine::TextureId byRgba = renderer.createTexture(W, H, rgba.data(), "rgba");
    ASSERT_NE(byAlpha, 0u);
    ASSERT_NE(byRgba, 0u);
    EXPECT_EQ(renderer.keptPixelBytes(), alpha.size() + rgba.size());
    auto paint = [&](engine::TextureId texture) {
        renderer.beginFrame(engine::Size(OUT_W, OUT_H), Color4B(40, 60, 80, 255));
        quad(renderer, texture, 10, 10, W, H, Color4B(255, 255, 255, 255));
        quad(renderer, texture, 60.4f, 100.6f, W * 5.3f, H * 4.1f, Color4B(200, 40, 90, 180));
        const Vec2 at(200, 600), across(W * 3.0f * 0.9f, W * 3.0f * 0.4f),
            up(-H * 3.0f * 0.4f, H * 3.0f * 0.9f);
        const Vertex turned[4] = {{at, Vec2(0, 1), Color4B(30, 220, 120, 255)},
                                  {at + across, Vec2(1, 1), Color4B(30, 220, 120, 255)},
                                  {at + across + up, Vec2(1, 0), Color4B(30, 220, 120, 255)},
                                  {at + up, Vec2(0, 0), Color4B(30, 220, 120, 255)}};
        renderer.drawQuad(texture, turned, "turned");
        renderer.endFrame();
        Image frame;
        EXPECT_TRUE(renderer.readPixels(frame.width, frame.height, frame.rgba));
        return frame.rgba;
    };
    const std::vector<uint8_t> fromRgba = paint(byRgba);
    EXPECT_TRUE(paint(byAlpha) == fromRgba);
    EXPECT_FALSE(paint(0) == fromRgba) << "the images drew something";
    renderer.contextLost();
    egl.reset();
    egl = std::make_unique<EglPbuffer>(OUT_W, OUT_H);
    ASSERT_TRUE(egl->ok()) << egl->error();
    ASSERT_TRUE(renderer.contextRestored());
    EXPECT_TRUE(paint(byAlpha) == fromRgba) << "after the lost context";
}
