// The texture cache loads images one by one and, for start-up, several at once on worker threads.
#include "engine/scene/TextureCache.h"

#include "tests/support/HeadlessApp.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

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
