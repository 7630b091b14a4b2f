// The SDL renderer on an off-screen software surface: what a quad covers, read back pixel by pixel.
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/backends/sdl/SdlWindow.h"
#include "engine/base/AffineTransform.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/DrawContext.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
#include "tests/support/WhiteAlphaPicture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Color4B;
using engine::Vec2;
using engine::Vertex;

constexpr int OUT_W = 1080;
constexpr int OUT_H = 1000;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// An image of four flat quadrants: red top-left, green top-right, blue bottom-left, black bottom-right.
std::vector<uint8_t> quadrants(int w, int h) {
    std::vector<uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            const bool right = x >= w / 2, bottom = y >= h / 2;
            p[0] = (!right && !bottom) ? 255 : 0;
            p[1] = (right && !bottom) ? 255 : 0;
            p[2] = (!right && bottom) ? 255 : 0;
            p[3] = 255;
        }
    return rgba;
}

class SdlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = engine::SdlWindow::open({OUT_W, OUT_H, true, "test"});
        ASSERT_NE(window, nullptr);
        renderer = std::make_unique<engine::SdlRenderer>(window->renderer(), window->offscreenSurface());
        renderer->setPresentOnEndFrame(false);
        // Design points equal output pixels; y runs up from the bottom.
        renderer->beginFrame(engine::Size(OUT_W, OUT_H), Color4B(255, 255, 255, 255));
    }

    // The quad of a whole texture over the design rectangle (x, y) .. (x + w, y + h), y up.
    void drawImage(engine::TextureId texture, float x, float y, float w, float h, bool flipX = false) {
        const float u0 = flipX ? 1.0f : 0.0f, u1 = flipX ? 0.0f : 1.0f;
        const Color4B white(255, 255, 255, 255);
        const Vertex corners[4] = {
            {Vec2(x, y), Vec2(u0, 1), white},
            {Vec2(x + w, y), Vec2(u1, 1), white},
            {Vec2(x + w, y + h), Vec2(u1, 0), white},
            {Vec2(x, y + h), Vec2(u0, 0), white},
        };
        renderer->drawQuad(texture, corners, "test");
    }

    // The colour at output pixel (x, y), row 0 at the top.
    Rgb pixel(int x, int y) {
        if (pixels.empty()) renderer->readPixels(width, height, pixels);
        const uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }

    std::unique_ptr<engine::SdlWindow> window;
    std::unique_ptr<engine::SdlRenderer> renderer;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

constexpr Rgb RED{255, 0, 0}, GREEN{0, 255, 0}, BLUE{0, 0, 255}, BLACK{0, 0, 0}, WHITE{255, 255, 255};

// A texture as large as the HD extra-time picture, drawn at its on-screen size at an off-pixel place:
// SDL's software triangle filler garbled (or crashed on) exactly this.
TEST_F(SdlRendererTest, LargeTextureKeepsItsQuadrantsInPlace) {
    const std::vector<uint8_t> image = quadrants(1200, 1120);
    const engine::TextureId texture = renderer->createTexture(1200, 1120, image.data(), "large");
    ASSERT_NE(texture, 0u);
    // Output rectangle: x 100.3 .. 910.3, rows 100.7 .. 856.7 from the top.
    drawImage(texture, 100.3f, OUT_H - 856.7f, 810.0f, 756.0f);

    struct Probe {
        int x, y;
        Rgb expected;
    };
    const Probe probes[] = {
        {150, 150, RED},   {850, 150, GREEN}, {150, 800, BLUE},  {850, 800, BLACK}, {480, 450, RED},
        {530, 450, GREEN}, {480, 500, BLUE},  {530, 500, BLACK}, {50, 50, WHITE},   {950, 900, WHITE},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(pixel(p.x, p.y), p.expected) << "at " << p.x << ", " << p.y;
}

TEST_F(SdlRendererTest, MirroredQuadSwapsLeftAndRight) {
    const std::vector<uint8_t> image = quadrants(64, 64);
    const engine::TextureId texture = renderer->createTexture(64, 64, image.data(), "small");
    drawImage(texture, 200, OUT_H - 400, 200, 200, true);
    EXPECT_EQ(pixel(220, 220), GREEN);
    EXPECT_EQ(pixel(380, 220), RED);
    EXPECT_EQ(pixel(220, 380), BLACK);
    EXPECT_EQ(pixel(380, 380), BLUE);
}

// Neighbouring pieces (a nine-slice panel, a row of glyphs) that meet between pixels leave no gap.
TEST_F(SdlRendererTest, PiecesMeetingBetweenPixelsLeaveNoGap) {
    std::vector<uint8_t> black(16 * 16 * 4, 0);
    for (std::size_t i = 3; i < black.size(); i += 4)
        black[i] = 255;
    const engine::TextureId texture = renderer->createTexture(16, 16, black.data(), "black");
    const float edges[] = {10.9f, 51.1f, 90.6f, 130.4f, 170.5f};
    for (std::size_t i = 0; i + 1 < std::size(edges); ++i)
        drawImage(texture, edges[i], OUT_H - 60.0f, edges[i + 1] - edges[i], 40.0f);
    for (int x = 12; x < 169; ++x)
        EXPECT_EQ(pixel(x, 40), BLACK) << "column " << x;
    EXPECT_EQ(pixel(5, 40), WHITE);
    EXPECT_EQ(pixel(175, 40), WHITE);
}

// A sprite whose texture rectangle runs past its image repeats the image on this renderer too, which
// wraps no texture coordinates itself (the side menu's shadow is a 128 x 16 tile over the screen's height).
TEST_F(SdlRendererTest, ASpriteRectangleLargerThanItsImageRepeatsIt) {
    // A 16 x 32 tile: red in its left half, blue in its top half, green everywhere.
    constexpr int TILE_W = 16, TILE_H = 32;
    std::vector<uint8_t> tile(TILE_W * TILE_H * 4);
    for (int y = 0; y < TILE_H; ++y)
        for (int x = 0; x < TILE_W; ++x) {
            uint8_t* p = &tile[(static_cast<std::size_t>(y) * TILE_W + x) * 4];
            p[0] = x < TILE_W / 2 ? 255 : 0;
            p[1] = 255;
            p[2] = y < TILE_H / 2 ? 255 : 0;
            p[3] = 255;
        }
    engine::RefPtr<engine::Texture> texture(engine::Texture::createWithPixels(TILE_W, TILE_H, tile, "tile"));
    engine::RefPtr<engine::Sprite> sprite(engine::Sprite::createWithTexture(texture.get()));
    ASSERT_TRUE(texture && sprite);
    // Three copies across, four down, and a half copy at the bottom.
    sprite->setTextureRect(engine::Rect(0, 0, TILE_W * 3, TILE_H * 4.5f));
    engine::DrawList list;
    list.clear(engine::Size(OUT_W, OUT_H), Color4B(255, 255, 255, 255));
    engine::DrawContext context(*renderer, list);
    const float left = 100, bottom = 100;
    sprite->draw(context, engine::AffineTransform::translation(left, bottom), 255);
    EXPECT_EQ(context.drawCalls, 3 * 5);
    EXPECT_EQ(list.replay(*renderer, nullptr, false), 3 * 5);

    const float top = bottom + TILE_H * 4.5f;
    for (int across = 0; across < 3; ++across) {
        for (int down = 0; down < 5; ++down) {
            SCOPED_TRACE("copy " + std::to_string(across) + ", " + std::to_string(down));
            const int x = static_cast<int>(left) + TILE_W * across;
            const int y = OUT_H - static_cast<int>(top) + TILE_H * down; // output rows run down
            EXPECT_EQ(pixel(x + 4, y + 4), (Rgb{255, 255, 255}));
            EXPECT_EQ(pixel(x + 12, y + 4), (Rgb{0, 255, 255}));
            if (down < 4) {
                EXPECT_EQ(pixel(x + 4, y + 20), (Rgb{255, 255, 0}));
                EXPECT_EQ(pixel(x + 12, y + 20), (Rgb{0, 255, 0}));
            }
        }
    }
    EXPECT_EQ(pixel(static_cast<int>(left) + TILE_W * 3 + 4, OUT_H - 120), WHITE)
        << "nothing past the sprite";
}

} // namespace

namespace {
// A white image given by its alpha alone draws exactly as the same image in RGBA: tinted, scaled and
// turned, where SDL blends and filters the texels itself.
TEST_F(SdlRendererTest, AWhiteImageByItsAlphaDrawsAsItsRgba) {
    const testing_support::WhiteAlphaPicture picture;
    constexpr int W = testing_support::WhiteAlphaPicture::W, H = testing_support::WhiteAlphaPicture::H;
    const std::vector<uint8_t>& alpha = picture.alpha;
    const std::vector<uint8_t>& rgba = picture.rgba;
    const engine::TextureId byAlpha = renderer->createWhiteAlphaTexture(W, H, alpha.data(), "alpha");
    const engine::TextureId byRgba = renderer->createTexture(W, H, rgba.data(), "rgba");
    ASSERT_NE(byAlpha, 0u);
    ASSERT_NE(byRgba, 0u);
    struct Draw {
        float x, y, w, h, degrees;
        Color4B tint;
    };
    const Draw draws[] = {{10, 10, W, H, 0, Color4B(255, 255, 255, 255)},
                          {100.4f, 80.6f, W * 5.3f, H * 4.1f, 0, Color4B(200, 40, 90, 180)},
                          {600, 400, W * 3.0f, H * 3.0f, 23, Color4B(30, 220, 120, 255)},
                          {300, 700, W * 0.6f, H * 0.6f, -71, Color4B(255, 255, 0, 90)}};
    auto paint = [&](engine::TextureId texture) {
        renderer->beginFrame(engine::Size(OUT_W, OUT_H), Color4B(40, 60, 80, 255));
        for (const Draw& d : draws) {
            const engine::AffineTransform turn = engine::AffineTransform::rotationDegrees(d.degrees);
            const Vec2 corners[4] = {{0, 0}, {d.w, 0}, {d.w, d.h}, {0, d.h}};
            const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            Vertex quad[4];
            for (int i = 0; i < 4; ++i) {
                const Vec2 turned = turn.apply(corners[i]);
                quad[i] = {Vec2(d.x + turned.x, d.y + turned.y), uvs[i], d.tint};
            }
            renderer->drawQuad(texture, quad, "white");
        }
        int w = 0, h = 0;
        std::vector<uint8_t> out;
        EXPECT_TRUE(renderer->readPixels(w, h, out));
        return out;
    };
    const std::vector<uint8_t> fromRgba = paint(byRgba);
    const std::vector<uint8_t> fromAlpha = paint(byAlpha);
    ASSERT_EQ(fromRgba.size(), fromAlpha.size());
    EXPECT_TRUE(fromRgba == fromAlpha);
    EXPECT_NE(fromRgba, paint(0)) << "the images drew something";
}

// A large picture goes up in bands over several frames: filled band by band (of any height, the last
// one short), it draws exactly as the same picture sent whole, in RGBA and by its alpha alone.
TEST_F(SdlRendererTest, APictureFilledInBandsDrawsAsTheOneSentWhole) {
    constexpr int W = 53, H = 41;
    std::vector<uint8_t> rgba(static_cast<std::size_t>(W) * H * 4), alpha(static_cast<std::size_t>(W) * H);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        rgba[i * 4] = static_cast<uint8_t>(i * 7);
        rgba[i * 4 + 1] = static_cast<uint8_t>(i / W * 5);
        rgba[i * 4 + 2] = static_cast<uint8_t>(i * 13 + 40);
        rgba[i * 4 + 3] = alpha[i] = static_cast<uint8_t>(i % 3 == 0 ? 255 : (i * 29) % 256);
    }
    auto paint = [&](engine::TextureId texture) {
        renderer->beginFrame(engine::Size(OUT_W, OUT_H), Color4B(40, 60, 80, 255));
        const float x = 30.5f, y = 20.25f, w = W * 4.7f, h = H * 3.3f;
        Vertex quad[4] = {{Vec2(x, y), Vec2(0, 1), Color4B(255, 255, 255, 255)},
                          {Vec2(x + w, y), Vec2(1, 1), Color4B(255, 255, 255, 255)},
                          {Vec2(x + w, y + h), Vec2(1, 0), Color4B(255, 255, 255, 255)},
                          {Vec2(x, y + h), Vec2(0, 0), Color4B(255, 255, 255, 255)}};
        renderer->drawQuad(texture, quad, "banded");
        int width = 0, height = 0;
        std::vector<uint8_t> out;
        EXPECT_TRUE(renderer->readPixels(width, height, out));
        return out;
    };
    for (const int channels : {4, 1}) {
        const std::vector<uint8_t>& pixels = channels == 4 ? rgba : alpha;
        const engine::TextureId whole = channels == 4
                                            ? renderer->createTexture(W, H, rgba.data(), "whole")
                                            : renderer->createWhiteAlphaTexture(W, H, alpha.data(), "whole");
        ASSERT_NE(whole, 0u);
        const std::vector<uint8_t> expected = paint(whole);
        EXPECT_NE(expected, paint(0)) << "the picture drew something";
        for (const int band : {1, 6, 40, H}) {
            const engine::TextureId banded = renderer->createEmptyTexture(W, H, channels, "banded");
            ASSERT_NE(banded, 0u);
            for (int row = 0; row < H; row += band)
                renderer->updateTextureRows(banded, row, std::min(band, H - row),
                                            pixels.data() + static_cast<std::size_t>(row) * W * channels);
            EXPECT_TRUE(paint(banded) == expected) << channels << " channel(s), bands of " << band << " rows";
            renderer->destroyTexture(banded);
        }
    }
}

// The engine's frames on the software target: a frame that repaints only what changed leaves the same
// pixels as a whole frame of the same picture, and a scaled image drawn again (from its scaled copy)
// looks as it did the first time.
TEST(SdlRendererFrames, APartialFrameLeavesTheSamePixelsAsAWholeOne) {
    auto window = engine::SdlWindow::open({OUT_W, OUT_H, true, "test"});
    ASSERT_NE(window, nullptr);
    engine::SdlRenderer renderer(window->renderer(), window->offscreenSurface());
    renderer.setPresentOnEndFrame(false);
    engine::Engine e;
    e.setFrameSize(engine::Size(OUT_W, OUT_H));
    e.setDesignResolutionSize(540, 500); // two output pixels a point: images are scaled
    e.setContentScaleFactor(1);
    e.setRenderer(&renderer);
    engine::Scene* scene = engine::Scene::create();
    e.runWithScene(scene);
    scene->addChild(engine::ColorLayer::create(Color4B(30, 60, 90, 255)));
    engine::Texture* image = engine::Texture::createWithPixels(64, 64, quadrants(64, 64), "quadrants");
    ASSERT_NE(image, nullptr);
    engine::Sprite* sprite = engine::Sprite::createWithTexture(image);
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(200, 250);
    sprite->setOpacity(200);
    scene->addChild(sprite);
    engine::ColorLayer* shade = engine::ColorLayer::create(Color4B(0, 0, 0, 100), 300, 120);
    shade->setPosition(100, 200);
    scene->addChild(shade);
    engine::ColorLayer* label = engine::ColorLayer::create(Color4B(250, 250, 0, 255), 20, 10);
    label->setPosition(215, 255);
    scene->addChild(label);

    auto read = [&] {
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(renderer.readPixels(w, h, rgba));
        return rgba;
    };
    e.tick(1.0f / 60);
    const std::vector<uint8_t> first = read();
    e.setNeedsRedraw();
    e.tick(1.0f / 60); // the sprite now comes from its scaled copy
    const std::vector<uint8_t> second = read();
    ASSERT_EQ(first.size(), second.size());
    int worst = 0;
    for (std::size_t i = 0; i < first.size(); ++i)
        worst = std::max(worst, std::abs(int(first[i]) - int(second[i])));
    EXPECT_LE(worst, 1) << "the scaled copy draws otherwise than a scaled blit";

    label->setColor(engine::Color3B(0, 250, 250));
    e.tick(1.0f / 60);
    ASSERT_EQ(e.lastFrameUpdate(), engine::Engine::FrameUpdate::Part);
    const std::vector<uint8_t> partial = read();
    e.setNeedsRedraw();
    e.tick(1.0f / 60);
    ASSERT_EQ(e.lastFrameUpdate(), engine::Engine::FrameUpdate::Whole);
    const std::vector<uint8_t> whole = read();
    EXPECT_EQ(partial, whole);
    // The label's new colour is there (its centre: design (225, 260) -> output (450, 480)).
    const uint8_t* p = &whole[(static_cast<std::size_t>(480) * OUT_W + 450) * 4];
    EXPECT_EQ((Rgb{p[0], p[1], p[2]}), (Rgb{0, 250, 250}));
}

// --- direct fills on the software target ------------------------------------------------------------
// Two off-screen targets of the same size, one drawing its translucent fills and one-colour parts
// directly and one leaving every draw to SDL; a background written straight into both surfaces.
struct FillPair {
    explicit FillPair(int w, int h, float designW, float designH) : width(w), height(h) {
        for (int i = 0; i < 2; ++i) {
            windows[i] = engine::SdlWindow::open({w, h, true, "test"});
            if (!windows[i]) return;
            renderers[i] =
                std::make_unique<engine::SdlRenderer>(windows[i]->renderer(), windows[i]->offscreenSurface());
            renderers[i]->setPresentOnEndFrame(false);
            renderers[i]->setDirectFillsEnabled(i == 0);
            renderers[i]->beginFrame(engine::Size(designW, designH), Color4B(0, 0, 0, 255));
            renderers[i]->endFrame();
        }
    }
    bool ok() const { return renderers[0] && renderers[1]; }
    engine::SdlRenderer& direct() { return *renderers[0]; }
    // Writes the same ARGB8888 pixels into both outputs.
    void background(const std::function<uint32_t(int x, int y)>& argb) {
        for (auto& window : windows) {
            SDL_RenderFlush(window->renderer());
            SDL_Surface* surface = window->offscreenSurface();
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                y * surface->pitch)[x] = argb(x, y);
        }
    }
    template <class Draw> void draw(Draw&& draw) {
        for (auto& renderer : renderers)
            draw(*renderer);
    }
    // The first pixel where the two outputs differ, or -1.
    int firstDifference() {
        std::vector<uint8_t> rgba[2];
        for (int i = 0; i < 2; ++i) {
            int w = 0, h = 0;
            renderers[i]->readPixels(w, h, rgba[i]);
        }
        for (std::size_t i = 0; i < rgba[0].size(); ++i)
            if (rgba[0][i] != rgba[1][i]) return static_cast<int>(i / 4);
        return rgba[0].size() == rgba[1].size() ? -1 : 0;
    }
    int width, height;
    std::unique_ptr<engine::SdlWindow> windows[2];
    std::unique_ptr<engine::SdlRenderer> renderers[2];
};

void solidQuad(engine::Renderer& renderer, const engine::Rect& r, const Color4B& color) {
    const Vertex corners[4] = {
        {Vec2(r.getMinX(), r.getMinY()), Vec2(0, 0), color},
        {Vec2(r.getMaxX(), r.getMinY()), Vec2(0, 0), color},
        {Vec2(r.getMaxX(), r.getMaxY()), Vec2(0, 0), color},
        {Vec2(r.getMinX(), r.getMaxY()), Vec2(0, 0), color},
    };
    renderer.drawQuad(0, corners, "");
}

// Every channel value under every colour value at every alpha: the blend is SDL's to the last bit (each
// channel of the background runs through all 256 values, each in its own order).
TEST(SdlRendererDirectFills, ATranslucentFillBlendsExactlyAsSdlDoesForEveryValueAndAlpha) {
    FillPair pair(16, 16, 16, 16);
    ASSERT_TRUE(pair.ok());
    pair.background([](int x, int y) {
        const uint32_t d = static_cast<uint32_t>(y * 16 + x);
        return d << 24 | (255 - d) << 16 | ((d * 7) & 255) << 8 | ((d * 13 + 5) & 255);
    });
    std::vector<uint8_t> pattern[2];
    for (int i = 0; i < 2; ++i) {
        int w = 0, h = 0;
        pair.renderers[i]->readPixels(w, h, pattern[i]);
    }
    long differing = 0;
    std::string first;
    for (int alpha = 0; alpha < 256 && differing < 10; ++alpha)
        for (int c = 0; c < 256; ++c) {
            pair.background([](int x, int y) {
                const uint32_t d = static_cast<uint32_t>(y * 16 + x);
                return d << 24 | (255 - d) << 16 | ((d * 7) & 255) << 8 | ((d * 13 + 5) & 255);
            });
            const Color4B color(static_cast<uint8_t>(c), static_cast<uint8_t>(c * 3),
                                static_cast<uint8_t>(255 - c), static_cast<uint8_t>(alpha));
            pair.draw([&](engine::SdlRenderer& r) { solidQuad(r, engine::Rect(0, 0, 16, 16), color); });
            const int at = pair.firstDifference();
            if (at < 0) continue;
            if (first.empty())
                first = "alpha " + std::to_string(alpha) + " colour " + std::to_string(c) + " pixel " +
                        std::to_string(at);
            ++differing;
        }
    EXPECT_EQ(differing, 0) << "first at " << first;
    // All translucent ones (alpha 1..254) were filled directly; alpha 0 draws nothing, 255 is SDL's fill.
    EXPECT_EQ(pair.direct().directFillCount(), 254u * 256u);
}

// Where a fill or a one-colour part lands (off the edges, under a clip, between pixels, mirrored), and
// what keeps a part from being filled (one texel apart, a tint, a translucent texel): the pixels are
// those of SDL drawing it.
TEST(SdlRendererDirectFills, FillsAndOneColourPartsGiveSdlsPixelsWhereverTheyFall) {
    constexpr int W = 160, H = 120;
    // Texture: left half one opaque colour, right half a gradient; one texel of the top-right quarter of
    // the left half is off by one; the bottom-left quarter of the right half is translucent.
    constexpr int TW = 64, TH = 64;
    std::vector<uint8_t> rgba(static_cast<std::size_t>(TW) * TH * 4);
    for (int y = 0; y < TH; ++y)
        for (int x = 0; x < TW; ++x) {
            uint8_t* p = &rgba[(static_cast<std::size_t>(y) * TW + x) * 4];
            const bool left = x < TW / 2;
            p[0] = left ? 60 : static_cast<uint8_t>(x * 4);
            p[1] = left ? 138 : static_cast<uint8_t>(y * 4);
            p[2] = left ? 209 : 90;
            p[3] = left || y < TH / 2 ? 255 : 200;
        }
    rgba[(static_cast<std::size_t>(5) * TW + 20) * 4 + 1] = 139; // (20, 5): one texel off
    struct Case {
        const char* what;
        bool textured;
        engine::Rect rect; // design points (1.6 output pixels each)
        Vec2 uvMin, uvMax; // texture part (textured cases)
        Color4B color;     // fill colour or tint
        const engine::Rect* clip;
        bool direct; // expected to be drawn directly
    };
    const engine::Rect clipInside(10, 10, 50, 40), clipEdge(-5, 40, 40, 60);
    const Color4B white(255, 255, 255, 255);
    const Case cases[] = {
        {"fill inside", false, {10.3f, 7.6f, 60.2f, 40.1f}, {}, {}, {20, 30, 40, 120}, nullptr, true},
        {"fill over the edges", false, {-20, -10, 150, 100}, {}, {}, {200, 10, 90, 77}, nullptr, true},
        {"fill under a clip", false, {0, 0, 100, 75}, {}, {}, {0, 0, 0, 150}, &clipInside, true},
        {"fill under a clip off the edge",
         false,
         {5, 5, 80, 60},
         {},
         {},
         {255, 255, 255, 3},
         &clipEdge,
         true},
        {"fill wholly off the output", false, {120, 80, 30, 30}, {}, {}, {9, 9, 9, 99}, nullptr, false},
        {"opaque fill", false, {3, 3, 30, 30}, {}, {}, {1, 2, 3, 255}, nullptr, false},
        {"one-colour part scaled up",
         true,
         {2.2f, 3.7f, 70.1f, 55.3f},
         {0, 0.5f},
         {0.5f, 1},
         white,
         nullptr,
         true},
        {"one-colour part mirrored", true, {10, 10, 60, 50}, {0.5f, 0.5f}, {0, 1}, white, nullptr, true},
        {"one-colour part under a clip", true, {0, 0, 90, 70}, {0, 0.5f}, {0.5f, 1}, white, &clipEdge, true},
        {"a texel apart", true, {5, 5, 70, 60}, {0, 0}, {0.5f, 0.5f}, white, nullptr, false},
        {"tinted", true, {5, 5, 70, 60}, {0, 0.5f}, {0.5f, 1}, {255, 200, 255, 255}, nullptr, false},
        {"faded", true, {5, 5, 70, 60}, {0, 0.5f}, {0.5f, 1}, {255, 255, 255, 128}, nullptr, false},
        {"translucent texels", true, {5, 5, 70, 60}, {0.5f, 0.5f}, {1, 1}, white, nullptr, false},
        {"small part", true, {5, 5, 20, 20}, {0, 0.5f}, {0.5f, 1}, white, nullptr, false},
    };
    for (const Case& c : cases) {
        FillPair pair(W, H, 100, 75);
        ASSERT_TRUE(pair.ok());
        engine::TextureId textures[2] = {0, 0};
        for (int i = 0; i < 2; ++i)
            textures[i] = pair.renderers[i]->createTexture(TW, TH, rgba.data(), "part");
        pair.background([](int x, int y) {
            return static_cast<uint32_t>((x * 5 + y) & 255) << 24 | static_cast<uint32_t>(x * 3 & 255) << 16 |
                   static_cast<uint32_t>(y * 2 & 255) << 8 | static_cast<uint32_t>((x ^ y) & 255);
        });
        int index = 0;
        pair.draw([&](engine::SdlRenderer& r) {
            r.setClip(c.clip);
            if (!c.textured) {
                solidQuad(r, c.rect, c.color);
            } else {
                // Corners bottom-left, bottom-right, top-right, top-left; v = 0 at the image's top.
                const Vertex corners[4] = {
                    {Vec2(c.rect.getMinX(), c.rect.getMinY()), Vec2(c.uvMin.x, c.uvMax.y), c.color},
                    {Vec2(c.rect.getMaxX(), c.rect.getMinY()), Vec2(c.uvMax.x, c.uvMax.y), c.color},
                    {Vec2(c.rect.getMaxX(), c.rect.getMaxY()), Vec2(c.uvMax.x, c.uvMin.y), c.color},
                    {Vec2(c.rect.getMinX(), c.rect.getMaxY()), Vec2(c.uvMin.x, c.uvMin.y), c.color},
                };
                r.drawQuad(textures[index], corners, "part");
            }
            r.setClip(nullptr);
            ++index;
        });
        EXPECT_EQ(pair.firstDifference(), -1) << c.what;
        EXPECT_EQ(pair.direct().directFillCount(), c.direct ? 1u : 0u) << c.what;
    }
}

} // namespace
