// The texture cache loads images one by one and, for start-up, several at once on worker threads.
#include "engine/scene/TextureCache.h"

#include "engine/backends/headless/HeadlessRenderer.h"
#include "tests/support/HeadlessApp.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

TEST(TextureCacheTest, ManyAtOnceGiveTheSameImagesAsOneByOne) {
    const std::vector<std::string> images = {"dialog.png", "game.png", "home.png", "common.png", "back.png"};
    std::vector<std::pair<int, int>> sizes;
    {
        testing_support::HeadlessApp app;
        for (const std::string& image : images) {
            engine::Texture* texture = app.engine().textureCache().addImage(image);
            ASSERT_NE(texture, nullptr) << image;
            sizes.emplace_back(texture->getPixelsWide(), texture->getPixelsHigh());
        }
    }
    testing_support::HeadlessApp app;
    engine::TextureCache& cache = app.engine().textureCache();
    EXPECT_EQ(cache.addImages(images), images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        engine::Texture* texture = cache.getTextureForKey(images[i]);
        ASSERT_NE(texture, nullptr) << images[i];
        EXPECT_EQ(std::make_pair(texture->getPixelsWide(), texture->getPixelsHigh()), sizes[i]) << images[i];
        EXPECT_EQ(texture->getByteSize(), static_cast<std::size_t>(sizes[i].first) * sizes[i].second * 4);
    }
    // Already cached images are kept, not decoded again.
    engine::Texture* before = cache.getTextureForKey("game.png");
    EXPECT_EQ(cache.addImages({"game.png"}), 1u);
    EXPECT_EQ(cache.getTextureForKey("game.png"), before);
}

TEST(TextureCacheTest, AMissingOrBrokenImageIsLoggedOnceAndTheOthersLoad) {
    testing_support::HeadlessApp app;
    const std::string broken = app.writableDir() + "broken.png";
    ASSERT_TRUE(app.engine().fileUtils().writeStringToFile("not a picture", broken));
    testing_support::LogCapture log;
    engine::TextureCache& cache = app.engine().textureCache();
    EXPECT_EQ(cache.addImages({"no-such-image.png", broken, "dialog.png"}), 1u);
    EXPECT_EQ(log.errors(), 2);
    EXPECT_NE(cache.getTextureForKey("dialog.png"), nullptr);
    EXPECT_EQ(cache.getTextureForKey(broken), nullptr);
}

} // namespace

namespace {

TEST(TextureCacheTest, ATextureIsCreatedInTheRendererRightAfterDecoding) {
    testing_support::HeadlessApp app;
    const std::size_t before = app.renderer().liveTextures();
    engine::Texture* texture = app.engine().textureCache().addImage("dialog.png");
    ASSERT_NE(texture, nullptr);
    // No draw yet: the backend already holds it, and the decoded copy is gone.
    EXPECT_NE(texture->getId(), 0u);
    EXPECT_TRUE(texture->getPixels().empty());
    EXPECT_GT(texture->getByteSize(), 0u);
    EXPECT_EQ(app.renderer().liveTextures(), before + 1);
}

TEST(TextureCacheTest, ImagesDecodedAheadJoinTheCacheOnceAndAnEarlyAskWaitsForThem) {
    testing_support::HeadlessApp app;
    engine::TextureCache& cache = app.engine().textureCache();
    testing_support::LogCapture log;
    int done = 0;
    cache.addImagesAsync({"game.png", "home.png", "no-such-image.png"}, [&] { ++done; });
    EXPECT_EQ(log.errors(), 1); // the missing one, at once
    EXPECT_EQ(cache.getTextureForKey("game.png"), nullptr);
    EXPECT_TRUE(cache.isLoading());
    const std::size_t before = app.renderer().liveTextures();
    // Asked for before it arrived: the decode already under way is waited for, not started again.
    engine::Texture* game = cache.addImage("game.png");
    ASSERT_NE(game, nullptr);
    EXPECT_NE(game->getId(), 0u);
    EXPECT_EQ(cache.getTextureForKey("game.png"), game);
    EXPECT_NE(cache.getTextureForKey("home.png"), nullptr);
    EXPECT_FALSE(cache.isLoading());
    EXPECT_EQ(done, 1);
    EXPECT_EQ(app.renderer().liveTextures(), before + 2);
    app.step();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(cache.addImage("game.png"), game);
}

} // namespace

namespace {

// A white picture (a font page) is kept by its alpha alone, a quarter of the bytes, whichever way the
// cache loads it; a coloured one keeps its four channels.
TEST(TextureCacheTest, AWhitePictureIsKeptByItsAlphaAlone) {
    struct Case {
        const char* image;
        bool white;
    };
    const Case cases[] = {{"bmfonts/font-48.png", true}, {"dialog.png", false}};
    enum class Way { One, Many, Ahead };
    for (Way way : {Way::One, Way::Many, Way::Ahead})
        for (const Case& c : cases) {
            testing_support::HeadlessApp app;
            engine::TextureCache& cache = app.engine().textureCache();
            if (way == Way::One) cache.addImage(c.image);
            if (way == Way::Many) cache.addImages({c.image});
            if (way == Way::Ahead) {
                cache.addImagesAsync({c.image});
                cache.adoptDecoded(true);
            }
            engine::Texture* texture = cache.getTextureForKey(c.image);
            ASSERT_NE(texture, nullptr) << c.image;
            const std::size_t pixels =
                static_cast<std::size_t>(texture->getPixelsWide()) * texture->getPixelsHigh();
            EXPECT_EQ(texture->isWhiteAlpha(), c.white) << c.image << " way " << static_cast<int>(way);
            EXPECT_EQ(texture->getByteSize(), pixels * (c.white ? 1 : 4)) << c.image;
            EXPECT_NE(texture->getId(), 0u) << "uploaded: " << c.image;
        }
}

// Only a picture white where it covers anything and next to it loses its colour channels: what the
// alpha alone draws the same. Empty space away from coverage may be any colour.
TEST(TextureCacheTest, OnlyAWhitePictureKeepsOneChannel) {
    constexpr uint8_t T0[4] = {0, 0, 0, 0}, TW[4] = {255, 255, 255, 0}, HALF[4] = {255, 255, 255, 128},
                      FULL[4] = {255, 255, 255, 255}, GREY[4] = {254, 255, 255, 128};
    struct Case {
        int width, height;
        std::vector<const uint8_t*> pixels;
        bool kept;
    };
    const Case cases[] = {
        {4, 1, {T0, TW, HALF, FULL}, true},
        {4, 1, {TW, TW, HALF, FULL}, true},
        {4, 1, {T0, T0, HALF, FULL}, false},                   // black beside coverage
        {4, 1, {T0, TW, GREY, FULL}, false},                   // covered but not white
        {3, 3, {T0, TW, TW, TW, FULL, TW, TW, TW, TW}, false}, // black touching a corner
        {3, 3, {TW, TW, TW, TW, FULL, TW, TW, TW, TW}, true},
    };
    for (const Case& c : cases) {
        engine::Texture::Decoded image;
        image.width = c.width;
        image.height = c.height;
        std::vector<uint8_t> alpha;
        for (const uint8_t* p : c.pixels) {
            image.rgba.insert(image.rgba.end(), p, p + 4);
            alpha.push_back(p[3]);
        }
        const std::vector<uint8_t> rgba = image.rgba;
        EXPECT_EQ(engine::Texture::keepAlphaOfWhite(image), c.kept);
        EXPECT_EQ(image.channels, c.kept ? 1 : 4);
        EXPECT_EQ(image.rgba, c.kept ? alpha : rgba);
    }
    engine::Texture::Decoded failed;
    failed.error = "does not decode";
    EXPECT_FALSE(engine::Texture::keepAlphaOfWhite(failed));
}

} // namespace

namespace {

// A renderer that takes pictures in bands and keeps what each tick sent.
class BandedRenderer : public engine::HeadlessRenderer {
public:
    struct Band {
        engine::TextureId id;
        int firstRow, rows;
    };
    std::map<engine::TextureId, std::pair<int, int>> sizes; // width, height
    std::vector<Band> bands;
    int wholeUploads = 0;
    int made = 0; // textures made to be filled in bands

    engine::TextureId createTexture(int width, int height, const uint8_t* rgba,
                                    const std::string& name) override {
        ++wholeUploads;
        return HeadlessRenderer::createTexture(width, height, rgba, name);
    }
    engine::TextureId createEmptyTexture(int width, int height, int, const std::string& name) override {
        const engine::TextureId id = HeadlessRenderer::createTexture(width, height, nullptr, name);
        sizes[id] = {width, height};
        ++made;
        return id;
    }
    void updateTextureRows(engine::TextureId id, int firstRow, int rows, const uint8_t*) override {
        bands.push_back({id, firstRow, rows});
    }
    std::size_t bytesSent(std::size_t fromBand) const {
        std::size_t bytes = 0;
        for (std::size_t i = fromBand; i < bands.size(); ++i)
            bytes += static_cast<std::size_t>(bands[i].rows) * sizes.at(bands[i].id).first * 4;
        return bytes;
    }
};

// Large pictures decoded ahead go up a band a tick within the budget, each band where the last one
// ended; a picture is in the cache (and drawn) only once all its rows are in; a hand-over that needs
// them all sends the rest at once.
TEST(TextureCacheTest, LargePicturesGoUpInBandsWithinEachTicksBudget) {
    struct Case {
        const char* name;
        int ticksBeforeHandOver; // -1: no hand-over, the ticks take it all
    };
    for (const Case& c : {Case{"ticks alone", -1}, Case{"a hand-over after 3 ticks", 3}}) {
        testing_support::HeadlessApp app({1080, 1920}); // the HD art: game.png is 10.9 MB decoded
        BandedRenderer banded;
        app.engine().setRenderer(&banded);
        engine::TextureCache& cache = app.engine().textureCache();
        const std::vector<std::string> images = {"game.png", "home.png", "bmfonts/font-48.png"};
        cache.addImagesAsync(images);
        cache.finishDecodingForTest();
        int ticks = 0;
        while (cache.isLoading() && ticks < 1000) {
            if (ticks == c.ticksBeforeHandOver) {
                cache.adoptDecoded(true);
                break;
            }
            const std::size_t before = banded.bands.size();
            const int madeBefore = banded.made;
            cache.adoptDecoded();
            ++ticks;
            // Making a large texture (its memory allocated and cleared) is a tick's work of its own.
            if (banded.made > madeBefore) {
                EXPECT_EQ(banded.made, madeBefore + 1) << c.name << ", tick " << ticks;
                EXPECT_EQ(banded.bands.size(), before) << c.name << ", tick " << ticks;
            }
            const int widest = 4096;
            EXPECT_LE(banded.bytesSent(before), engine::TextureCache::UPLOAD_BYTES_PER_TICK + widest * 4u)
                << c.name << ", tick " << ticks;
            // A picture still going up is not in the cache.
            for (const auto& [id, size] : banded.sizes) {
                int rows = 0;
                for (const auto& band : banded.bands)
                    if (band.id == id) rows += band.rows;
                if (rows >= size.second) continue;
                for (const std::string& image : images) {
                    const engine::Texture* texture = cache.getTextureForKey(image);
                    EXPECT_TRUE(!texture || texture->getId() != id)
                        << c.name << ": " << image << " half-filled";
                }
            }
        }
        EXPECT_FALSE(cache.isLoading()) << c.name;
        std::size_t total = 0;
        for (const std::string& image : images)
            if (const engine::Texture* texture = cache.getTextureForKey(image))
                total += static_cast<std::size_t>(texture->getPixelsWide()) * texture->getPixelsHigh() * 4;
        if (c.ticksBeforeHandOver < 0) {
            EXPECT_GE(static_cast<std::size_t>(ticks), total / engine::TextureCache::UPLOAD_BYTES_PER_TICK)
                << c.name << ": spread over ticks";
            EXPECT_GT(total, 2 * engine::TextureCache::UPLOAD_BYTES_PER_TICK) << "the pictures need bands";
        }
        // Bands follow each other and cover every row once.
        std::map<engine::TextureId, int> nextRow;
        for (const auto& band : banded.bands) {
            EXPECT_EQ(band.firstRow, nextRow[band.id]) << c.name;
            nextRow[band.id] += band.rows;
        }
        for (const std::string& image : images) {
            engine::Texture* texture = cache.getTextureForKey(image);
            ASSERT_NE(texture, nullptr) << c.name << ": " << image;
            ASSERT_NE(texture->getId(), 0u) << image;
            if (banded.sizes.count(texture->getId())) {
                EXPECT_EQ(nextRow[texture->getId()], texture->getPixelsHigh()) << c.name << ": " << image;
            }
        }
        app.engine().setRenderer(&app.renderer());
    }
}

} // namespace
