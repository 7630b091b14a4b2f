// What the headless platform and audio record, in the names tests compare with.
#include "tests/support/HeadlessApp.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using testing_support::HeadlessApp;

// Parent directories are created first, because std::ofstream creates a file but not the
// directories above it. The body is a single x, so nothing here depends on real audio data.
void writeFile(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "x";
}

TEST(HeadlessAudioTest, RecordsAssetRelativeNamesWithoutTheResolutionDirectory) {
    HeadlessApp app;
    // The writable directory becomes the search path, so the relative names below resolve to the
    // two files written there. Click.mp3 lies under w800/ and Root.mp3 does not, yet both must be
    // recorded without any such prefix.
    app.engine().fileUtils().setSearchPaths({app.writableDir()});
    writeFile(app.writableDir() + "w800/sounds/Click.mp3");
    writeFile(app.writableDir() + "sounds/Root.mp3");
    app.engine().audio().preloadEffect("sounds/Click.mp3");
    app.engine().audio().playEffect("sounds/Click.mp3");
    app.engine().audio().playEffect("sounds/Root.mp3");
    // No file was written under this name, so the play must leave no entry in the list checked
    // below.
    app.engine().audio().playEffect("sounds/Missing.mp3");
    EXPECT_EQ(app.audio().preloaded(), (std::vector<std::string>{"sounds/Click.mp3"}));
    EXPECT_EQ(app.soundsPlayed(), (std::vector<std::string>{"sounds/Click.mp3", "sounds/Root.mp3"}));
}

TEST(HeadlessAudioTest, CountsPauseAndResume) {
    HeadlessApp app;
    app.engine().audio().pauseAll();
    EXPECT_TRUE(app.audio().isPaused());
    app.engine().audio().resumeAll();
    EXPECT_FALSE(app.audio().isPaused());
    EXPECT_EQ(app.audio().pauseCount(), 1);
    EXPECT_EQ(app.audio().resumeCount(), 1);
}

TEST(HeadlessPlatformTest, RecordsMessageBoxesLinksAndWebViews) {
    HeadlessApp app;
    engine::Platform& platform = app.platform();
    platform.messageBox("text", "");
    EXPECT_TRUE(platform.openURL("https://example.com"));
    const int id = platform.createWebView();
    platform.webViewLoadURL(id, "https://example.com/a");
    platform.webViewSetFrame(id, engine::Rect(1, 2, 3, 4), true);
    ASSERT_EQ(app.messageBoxes().size(), 1u);
    EXPECT_EQ(app.messageBoxes()[0].message, "text");
    EXPECT_EQ(app.openedLinks(), (std::vector<std::string>{"https://example.com"}));
    EXPECT_EQ(app.platform().webViews().at(id).url, "https://example.com/a");
    EXPECT_EQ(app.platform().webViews().at(id).frame, engine::Rect(1, 2, 3, 4));
    platform.destroyWebView(id);
    EXPECT_TRUE(app.platform().webViews().empty());
}

TEST(HeadlessAppTest, FixtureSetsUpTheViewAndAFreshWritableDirectory) {
    // Declared outside the block so that the path can still be checked after the app is destroyed.
    std::string dir;
    {
        HeadlessApp app({1080, 1920});
        dir = app.writableDir();
        EXPECT_TRUE(std::filesystem::is_directory(dir));
        // The design width stays 800 and the height follows the frame's shape: 800 * 1920 / 1080
        // is about 1422.2.
        EXPECT_EQ(app.engine().getDesignResolutionSize(), engine::Size(800, 800.0f * 1920 / 1080));
        EXPECT_EQ(app.engine().fileUtils().getSearchResolutionsOrder(), (std::vector<std::string>{"w1600/"}));
        EXPECT_EQ(app.engine().settings().path(), dir + "settings.json");
        app.advance(1.0f);
        EXPECT_EQ(app.engine().getTotalFrames(), 60u);
        EXPECT_NEAR(app.engine().getTotalTime(), 1.0, 1e-5);
        // A frame is 1/60 s, about 0.0167 s, so 0.025 s leaves a rest of about 0.0083 s. That rest
        // counts as a frame of its own: 60 + 2 = 62.
        app.advance(0.025f); // one whole frame and a short one
        EXPECT_EQ(app.engine().getTotalFrames(), 62u);
    }
    EXPECT_FALSE(std::filesystem::exists(dir));
}

} // namespace
