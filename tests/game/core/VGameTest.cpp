/*
 * Exercises the game context: its single instance, the values it keeps in the settings store, the
 * delayed writing of that store, and small helpers for names, colours, time and picture files.
 * Setters change the store in memory and request a flush, which becomes due two seconds after the
 * first unsaved write, and the tests move the app's clock to reach it. Tests that count flushes
 * first let the one requested by init pass. A restart is played by dropping the context and
 * loading the store again from its file, so only what was flushed survives.
 */
#include "game/core/VGame.h"

#include "game/core/SettingsKeys.h"
#include "tests/support/CaseNames.h"
#include "tests/support/HeadlessApp.h"
#include "tests/support/TestContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using game::VGame;
using testing_support::HeadlessApp;

class VGameTest : public testing::Test {
protected:
    VGame& startGame(bool hd = false) {
        VGame* game = VGame::getInstance();
        game->init(1, 3, 0.9f, hd);
        return *game;
    }
    // Lets the flush requested by init go by, so a test starts with nothing pending.
    VGame& startSettledGame() {
        VGame& game = startGame();
        // Longer than the two-second flush delay, so the write of the session count is already
        // done.
        app.advance(2.5f);
        return game;
    }
    // The app runs a while (its deferred flush fires), then a new process makes the context again and
    // re-reads the store from its file.
    VGame& restart() {
        // Must come before the reset: values still waiting for their flush would not be in the
        // file that is loaded below.
        app.advance(2.5f);
        // The old context has to go before the new one is made. Assigning over it without the
        // reset would construct the second while the first still exists.
        context.reset();
        app.engine().settings().load(app.engine().settings().path());
        context = std::make_unique<testing_support::TestContext>(app.engine());
        return startGame();
    }
    engine::SettingsStore& store() { return app.engine().settings(); }
    // Makes the settings file hold `text` and loads it, as a new start would.
    void loadSettingsText(const std::string& text) {
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_FALSE(store().path().empty());
        // Opening the stream truncates the old file, and the temporary closes at the end of the
        // statement, so the load below sees the whole text.
        std::ofstream(store().path(), std::ios::binary) << text;
        store().load(store().path());
    }

    HeadlessApp app;
    // Held by pointer so that a test can end and remake the context while the app, its files and
    // its recorded sounds live on. Declared after the app because it uses the app's engine and
    // must be destroyed first.
    std::unique_ptr<testing_support::TestContext> context =
        std::make_unique<testing_support::TestContext>(app.engine());
};

TEST_F(VGameTest, GetInstanceReturnsTheSameContextUntilDestroyed) {
    VGame* first = VGame::getInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(VGame::getInstance(), first);
    EXPECT_TRUE(VGame::hasInstance());
    VGame::destroyInstance();
    EXPECT_FALSE(VGame::hasInstance());
}

TEST_F(VGameTest, InitStoresTheProfileAndPicksTheFonts) {
    VGame& game = startGame(true);
    EXPECT_EQ(game.getOS(), 1);
    EXPECT_EQ(game.getScreenType(), 3);
    EXPECT_FLOAT_EQ(game.getScale(), 0.9f);
    EXPECT_TRUE(game.isHD());
    EXPECT_EQ(game.getSmallFont(), "bmfonts/font-48.fnt");
    EXPECT_EQ(game.getMediumFont(), "bmfonts/font-96.fnt");
    EXPECT_EQ(game.getLargeFont(), "bmfonts/font-192.fnt");
}

TEST_F(VGameTest, DefaultsBeforeAnythingWasStored) {
    VGame& game = startGame();
    // Sound is the one flag here that is on by default, so an absent value must not be read as
    // false for it.
    EXPECT_TRUE(game.isSoundEnabled());
    EXPECT_FALSE(game.isHelped());
    EXPECT_FALSE(game.isFBConnected());
    EXPECT_EQ(game.getPosition("animals"), 0);
    EXPECT_EQ(game.getUserDataIntForKey("anything"), 0);
    EXPECT_EQ(game.getConsentPromptPending(), 0);
    EXPECT_EQ(game.getGameLoaded(), 0);
}

// Each init adds one to the stored count: 1 on the first start, then 2 and 3 after the count has
// gone through the file.
TEST_F(VGameTest, SessionCountCountsStartsAcrossRestarts) {
    EXPECT_EQ(startSettledGame().getCurrentSessionCount(), 1);
    EXPECT_EQ(restart().getCurrentSessionCount(), 2);
    EXPECT_EQ(restart().getCurrentSessionCount(), 3);
}

// There is no init here, so nothing has been counted yet, and the getter still reports the running
// session as 1 and not 0.
TEST_F(VGameTest, SessionCountReadsOneWhenNeverWritten) {
    EXPECT_EQ(VGame::getInstance()->getCurrentSessionCount(), 1);
}

TEST_F(VGameTest, SoundOffSurvivesARestartAndSilencesPlaySound) {
    VGame& game = startSettledGame();
    game.playSound("sounds/Click.mp3");
    ASSERT_EQ(app.soundsPlayed().size(), 1u);
    game.setSoundEnabled(false);

    // The earlier reference belongs to the context that restart ended, so the test goes on with
    // the returned one. The app was not remade, so its list still holds the first click and must
    // stay at one entry.
    VGame& again = restart();
    EXPECT_FALSE(again.isSoundEnabled());
    again.playSound("sounds/Click.mp3");
    EXPECT_EQ(app.soundsPlayed().size(), 1u);
}

TEST_F(VGameTest, HelpedSurvivesARestart) {
    startSettledGame().setHelped(true);
    EXPECT_TRUE(restart().isHelped());
}

TEST_F(VGameTest, ThreeWritesWithinASecondGiveOneFlushTwoSecondsAfterTheFirst) {
    VGame& game = startSettledGame();
    // Taken after the settled start, so the flush requested by init is not part of the count.
    const int before = store().flushCount();

    game.setSoundEnabled(false);
    app.advance(0.4f);
    game.setHelped(true);
    app.advance(0.4f);
    game.setPosition("animals", 2);
    // The writes came at 0, 0.4 and 0.8 s. Later writes do not move the due time: if they
    // restarted the delay, the flush would come at 2.8 s and the check at 2.1 s would fail.
    app.advance(1.1f); // 1.9 s after the first write
    EXPECT_EQ(store().flushCount(), before);
    EXPECT_TRUE(game.isFlushScheduled());

    app.advance(0.2f); // 2.1 s
    EXPECT_EQ(store().flushCount(), before + 1);
    EXPECT_FALSE(store().isDirty());
    EXPECT_FALSE(game.isFlushScheduled());

    // Nothing was written since the flush, so a longer wait must not produce another one.
    app.advance(5.0f);
    EXPECT_EQ(store().flushCount(), before + 1);
}

TEST_F(VGameTest, AWriteAfterAFlushSchedulesTheNextOne) {
    VGame& game = startSettledGame();
    const int before = store().flushCount();
    game.setUserDataIntForKey("counter", 1);
    // The first flush is due at 2.0 s. The second write at 2.1 s starts a new delay that ends at
    // 4.1 s, just before the check at 4.2 s.
    app.advance(2.1f);
    game.setUserDataIntForKey("counter", 2);
    app.advance(2.1f);
    EXPECT_EQ(store().flushCount(), before + 2);
    EXPECT_EQ(game.getUserDataIntForKey("counter"), 2);
}

TEST_F(VGameTest, FlushNowWritesAtOnceAndDropsThePendingFlush) {
    VGame& game = startSettledGame();
    const int before = store().flushCount();
    game.setSoundEnabled(false);
    ASSERT_TRUE(game.isFlushScheduled());

    game.flushNow();
    EXPECT_EQ(store().flushCount(), before + 1);
    EXPECT_FALSE(store().isDirty());
    EXPECT_FALSE(game.isFlushScheduled());

    // Runs past the time at which the dropped flush would have fired. The count stays the same, so
    // flushNow really cancelled it.
    app.advance(3.0f);
    EXPECT_EQ(store().flushCount(), before + 1);
}

// The stored value, the stage just solved and the position that must result. Both inputs are
// limited to 0 to 25 and the larger one is kept.
struct PositionCase {
    int stored;
    int solved;
    int expected;
};

class SetPositionTest : public VGameTest, public testing::WithParamInterface<PositionCase> {};

TEST_P(SetPositionTest, OnlyRaisesAndAlwaysRequestsAFlush) {
    const PositionCase& c = GetParam();
    VGame& game = startSettledGame();
    // Written straight into the store, because setPosition could neither lower a value nor leave
    // one outside the range. The flush that follows clears the pending request, so the one seen
    // later can only come from setPosition.
    store().setIntegerForKey("animals_pos", c.stored);
    game.flushNow();

    game.setPosition("animals", c.solved);
    EXPECT_EQ(game.getPosition("animals"), c.expected);
    // The limited value is also written back: a stored 1000000 becomes 25 even though the solved
    // stage is only 3.
    EXPECT_EQ(store().getIntegerForKey("animals_pos"), c.expected);
    // Holds for rows where the position does not change as well, such as stored 3 and solved 3.
    EXPECT_TRUE(game.isFlushScheduled());
    EXPECT_EQ(game.getPosition("countries"), 0);
}

// Stored 5 with solved 3 stays 5, stored 2 with solved 3 rises to 3, and solved 99 stops at 25.
// With -4 and -2 both inputs are below the range, so the result is 0 and not the larger negative
// number.
INSTANTIATE_TEST_SUITE_P(Cases, SetPositionTest,
                         testing::Values(PositionCase{5, 3, 5}, PositionCase{2, 3, 3}, PositionCase{3, 3, 3},
                                         PositionCase{0, 1, 1}, PositionCase{0, -1, 0},
                                         PositionCase{-4, -2, 0}, PositionCase{1000000, 3, 25},
                                         PositionCase{7, 99, 25}),
                         [](const auto& info) {
                             const PositionCase& c = info.param;
                             return testing_support::indexedName(info.index,
                                                                 "Stored " + std::to_string(c.stored) +
                                                                     " solved " + std::to_string(c.solved));
                         });

// Values a damaged or edited settings file may hold: read within their meaning, never overflowing.
TEST_F(VGameTest, StoredValuesAreReadWithinTheirMeaningAndCountersSaturate) {
    // 1e300 does not fit an int, and converting such a double directly is undefined in C++, so the
    // limit has to be applied first. 12.7 loses its fraction and reads as 12.
    for (const auto& [text, position] :
         std::vector<std::pair<std::string, int>>{{R"({"animals_pos":1e300})", 25},
                                                  {R"({"animals_pos":2147483647})", 25},
                                                  {R"({"animals_pos":-1e300})", 0},
                                                  {R"({"animals_pos":12.7})", 12}}) {
        loadSettingsText(text);
        EXPECT_EQ(VGame::getInstance()->getPosition("animals"), position) << text;
    }
    // The largest 32-bit int: counting this start must leave it as it is, since adding one would
    // overflow.
    loadSettingsText(R"({"session_count":2147483647})");
    EXPECT_EQ(startGame().getCurrentSessionCount(), 2147483647);
    context.reset();
    // A plain -5 + 1 would give -4. The negative count is not carried on, and the start counts as
    // the first.
    loadSettingsText(R"({"session_count":-5})");
    context = std::make_unique<testing_support::TestContext>(app.engine());
    EXPECT_EQ(startGame().getCurrentSessionCount(), 1);
}

// An aggregate with a base: in NameCase{"Ada Lovelace", "Ada"} the first string fills the name of
// the base and the second fills expected.
struct NameCase : testing_support::NamedCase {
    const char* expected;
};

class FormattedNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(FormattedNameTest, FirstWordAtMostTwelveCharacters) {
    EXPECT_EQ(VGame::getFormattedName(GetParam().name), GetParam().expected);
}

// The name is cut at the first space and then after twelve characters, so a leading space gives an
// empty result. A hyphen does not end the word. In the accented row the result has twelve
// characters but fourteen bytes. When adding rows, note that a hex escape also swallows any
// following letters a to f.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormattedNameTest,
    testing::Values(NameCase{"Ada Lovelace", "Ada"}, NameCase{"Maximilianusz", "Maximilianus"},
                    NameCase{"Bartholomews", "Bartholomews"}, NameCase{"Constantinopl", "Constantinop"},
                    NameCase{"", ""}, NameCase{"Ada", "Ada"}, NameCase{" leading", ""},
                    NameCase{"Maximilianusz Smith", "Maximilianus"}, NameCase{"Anne  Marie", "Anne"},
                    // Twelve characters, not twelve bytes: a two-byte letter is never cut in half.
                    NameCase{"\xC3\x89milie-Fran\xC3\xA7oise", "\xC3\x89milie-Fran\xC3\xA7"},
                    NameCase{"Extraordinaire", "Extraordinai"}, NameCase{"Zo\xC3\xAB", "Zo\xC3\xAB"}),
    testing_support::CaseName());

TEST_F(VGameTest, CategoryNamesComeFromTheTitleMap) {
    VGame& game = startGame();
    game.getTitleMap()["animals"] = "Animals";
    game.getCategoryList().push_back("animals");
    EXPECT_EQ(game.getCategoryName("animals"), "Animals");
    EXPECT_EQ(game.getCategoryName("unknown"), "");
    // The lookup of an unknown name must not add an entry, as operator[] on the map would.
    EXPECT_EQ(game.getTitleMap().count("unknown"), 0u);
}

TEST(VGameTables, LettersAndColours) {
    ASSERT_EQ(VGame::RANDOM_LETTERS.size(), 26u);
    for (std::size_t i = 0; i < VGame::RANDOM_LETTERS.size(); ++i)
        EXPECT_EQ(VGame::RANDOM_LETTERS[i], std::string(1, static_cast<char>('A' + i)));
    // This table and COLORS_3B run in parallel: index 0 is purple in both and index 4 is orange,
    // so a change of order must be made in both.
    EXPECT_EQ(VGame::CONNECTOR_COLORS,
              (std::array<std::string, 5>{"purple", "green", "red", "blue", "orange"}));
    EXPECT_EQ(VGame::COLORS_3B[0], engine::Color3B(142, 42, 255));
    EXPECT_EQ(VGame::COLORS_3B[1], engine::Color3B(124, 182, 24));
    EXPECT_EQ(VGame::COLORS_3B[2], engine::Color3B(236, 48, 48));
    EXPECT_EQ(VGame::COLORS_3B[3], engine::Color3B(27, 112, 226));
    EXPECT_EQ(VGame::COLORS_3B[4], engine::Color3B(255, 126, 0));
}

TEST(VGameTime, CurrentTimeIsTheSystemClockInSeconds) {
    using namespace std::chrono;
    const auto now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    // The two clock reads may fall on different sides of a full second, so a small difference is
    // allowed.
    EXPECT_NEAR(static_cast<double>(VGame::getCurrentTimeInSec()), static_cast<double>(now), 2.0);
}

TEST_F(VGameTest, TheMessageImageGoesToTheWritableDirectory) {
    EXPECT_EQ(VGame::messageImagePath(), app.engine().fileUtils().getWritablePath() + "message.png");
}

// Partial pictures of downloads killed with an earlier run go at start; a running writer's stays.
TEST_F(VGameTest, PartialPicturesOfEndedRunsAreRemovedAtStart) {
    // Gives a process id whose process has ended. The child leaves through _exit, which skips the
    // exit handlers and the test framework copied by the fork. The waitpid matters too: until the
    // child is reaped, its id still exists in the process table.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string picture = VGame::messageImagePath();
    // A partial file stays only if its name carries the id of a running process, here the test's
    // own. The finished picture has no .part suffix and is not touched. In 123abc the digits are
    // not followed by a dot, so they do not count as an id.
    const struct {
        std::string name;
        bool kept;
    } files[] = {
        {picture, true},
        {picture + ".part." + std::to_string(ended) + ".a1B2c3", false},
        {picture + ".part.Zq81xw", false}, // an earlier version's name, without a pid
        {picture + ".part.123abc", false},
        {picture + ".part." + std::to_string(::getpid()) + ".d4E5f6", true},
    };
    for (const auto& file : files)
        std::ofstream(file.name) << "bytes";
    startGame();
    for (const auto& file : files)
        EXPECT_EQ(std::filesystem::exists(file.name), file.kept) << file.name;
}

} // namespace
