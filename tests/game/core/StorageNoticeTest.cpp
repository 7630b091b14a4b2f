// The player hears once when progress cannot be saved, and a save never lowers progress on disk.
#include "game/core/StorageNotice.h"

#include "game/core/VGame.h"
#include "tests/support/HeadlessApp.h"
#include "tests/support/TestContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using game::VGame;
using testing_support::HeadlessApp;

class StorageNoticeTest : public testing::Test {
protected:
    // Declared before the context, which is built from its engine and must be destroyed first.
    HeadlessApp app;
    testing_support::TestContext context{app.engine()};
};

TEST_F(StorageNoticeTest, AFailingSaveIsToldOnceAndSavedWhenTheDiskTakesIt) {
    // The directory does not exist yet, so every write to the settings path fails until the test
    // creates it.
    const std::string dir = app.writableDir() + "not-yet";
    app.engine().settings().load(dir + "/settings.json");
    VGame::getInstance()->init(1, 3, 0.9f, false);
    app.advance(2.5f);  // the deferred flush of the session count fails
    app.advance(10.0f); // and its retries too
    const auto& notices = app.platform().messageBoxes();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, game::PROGRESS_NOT_SAVED_TITLE);
    EXPECT_EQ(notices[0].message, game::PROGRESS_NOT_SAVED_MESSAGE);

    std::filesystem::create_directories(dir);
    // The test writes no new value here: a retry that is still running has to store the pending
    // data within 1.5 s of the directory appearing.
    app.advance(1.5f);
    EXPECT_FALSE(app.engine().settings().isDirty());
    EXPECT_TRUE(std::filesystem::exists(dir + "/settings.json"));
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(StorageNoticeTest, ASaveKeepsProgressAnotherProgramStored) {
    const std::string path = app.writableDir() + "settings.json";
    app.engine().settings().load(path);
    VGame* game = VGame::getInstance();
    game->init(1, 3, 0.9f, false);
    game->flushNow();
    // Replaces the file behind the loaded store. The temporary stream closes at the end of the
    // statement, so the text is on disk before the next flush.
    std::ofstream(path, std::ios::binary) << R"({"animals_pos":9,"fruits_pos":1})";
    game->setPosition("animals", 3);
    game->setPosition("fruits", 2);
    game->flushNow();
    // The larger position wins for each category: 9 on disk beats 3 in memory, while 2 in memory
    // beats 1 on disk.
    EXPECT_EQ(game->getPosition("animals"), 9);
    EXPECT_EQ(game->getPosition("fruits"), 2);
    // A second store reads the file itself, so the values cannot come from the first store's
    // memory.
    engine::SettingsStore reread;
    reread.load(path);
    EXPECT_EQ(reread.getIntegerForKey("animals_pos"), 9);
    EXPECT_EQ(reread.getIntegerForKey("fruits_pos"), 2);
    EXPECT_TRUE(app.platform().messageBoxes().empty());
}

} // namespace
