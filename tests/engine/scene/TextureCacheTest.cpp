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
