/*
 * Checks that engine::Audio finds asset names through its engine's FileUtils and passes play,
 * preload, pause and shutdown on to the installed backend, which records them. The fixture writes
 * files into a temporary tree, points the lookup at it and installs the backend before each test;
 * the tests then call Audio and read the backend's lists, counts and flags. A play that starts
 * nothing returns 0. The two tests outside the fixture build their own objects, to vary the wiring
 * order and to leave the backend out.
 */
#include "engine/backends/headless/HeadlessAudio.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneContext.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::LogCapture;
using testing_support::TempDir;

namespace {

// A real engine whose asset tree is a temp dir with one HD sound, played through the recording backend.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Click exists only under w1600 and Correct only in the plain tree, so together they cover
        // a hit in the resolution folder and a fallback past it.
        dir.write("assets/w1600/sounds/Click.mp3", "hd click");
        dir.write("assets/sounds/Correct.mp3", "correct");
        engine.fileUtils().setSearchPaths({dir / "assets"});
        engine.fileUtils().setSearchResolutionsOrder({"w1600"});
        audio().setBackend(&backend);
    }
    engine::Audio& audio() { return engine.audio(); }

    TempDir dir;
    engine::Engine engine;
    engine::HeadlessAudio backend;
};

TEST_F(AudioTest, PlaysAndPreloadsFilesFoundThroughTheLookup) {
    audio().preloadEffect("sounds/Correct.mp3");
    EXPECT_NE(audio().playEffect("sounds/Click.mp3"), 0u);
    EXPECT_NE(audio().playEffect("sounds/Correct.mp3"), 0u);
    EXPECT_EQ(backend.preloaded(), (std::vector<std::string>{"sounds/Correct.mp3"}));
    EXPECT_EQ(backend.played(), (std::vector<std::string>{"sounds/Click.mp3", "sounds/Correct.mp3"}));
}

// The recorded names come from the lookup of the engine the backend is installed in, even when another
// engine (with no search paths) was made after it on the same thread.
TEST_F(AudioTest, NamesComeFromTheBackendsOwnEngineNotTheOneMadeLast) {
    engine::Engine later;
    // Without this check the test could pass simply because the fixture's engine was still the
    // current one.
    ASSERT_EQ(engine::Engine::owning(engine::SceneContext::current()), &later);
    audio().preloadEffect("sounds/Correct.mp3");
    audio().playEffect("sounds/Click.mp3");
    EXPECT_EQ(backend.preloaded(), (std::vector<std::string>{"sounds/Correct.mp3"}));
    EXPECT_EQ(backend.played(), (std::vector<std::string>{"sounds/Click.mp3"}));
}

// Installed before or after the engine's lookup is set, the backend names files through it.
TEST(AudioBackendTest, IsToldItsEnginesLookupWhicheverIsSetFirst) {
    TempDir dir;
    dir.write("assets/sounds/Correct.mp3", "correct");
    for (const bool backendFirst : {true, false}) {
        engine::Audio audio;
        engine::FileUtils files;
        files.setSearchPaths({dir / "assets"});
        engine::HeadlessAudio backend;
        // One of the two setBackend calls runs per pass: before setFileLookup when backendFirst is
        // true, after it when false.
        if (backendFirst) audio.setBackend(&backend);
        audio.setFileLookup(&files);
        if (!backendFirst) audio.setBackend(&backend);
        audio.playEffect("sounds/Correct.mp3");
        EXPECT_EQ(backend.played(), (std::vector<std::string>{"sounds/Correct.mp3"})) << backendFirst;
    }
}

TEST_F(AudioTest, AMissingFilePlaysNothingAndLogsOnce) {
    // Installed before the first call, since two plays and a preload of one missing name are
    // expected to log a single line between them.
    LogCapture log;
    EXPECT_EQ(audio().playEffect("sounds/None.mp3"), 0u);
    EXPECT_EQ(audio().playEffect("sounds/None.mp3"), 0u);
    audio().preloadEffect("sounds/None.mp3");
    EXPECT_TRUE(backend.played().empty());
    EXPECT_TRUE(backend.preloaded().empty());
    EXPECT_EQ(log.warningsAndErrors(), 1);
}

TEST_F(AudioTest, PauseAndResumeReachTheBackend) {
    audio().pauseAll();
    EXPECT_TRUE(backend.isPaused());
    audio().resumeAll();
    EXPECT_FALSE(backend.isPaused());
    EXPECT_EQ(backend.pauseCount(), 1);
    EXPECT_EQ(backend.resumeCount(), 1);
}

TEST_F(AudioTest, EndShutsTheBackendDownOnceAndLaterCallsDoNothing) {
    audio().end();
    EXPECT_TRUE(backend.isShutDown());
    audio().end();
    // Click.mp3 does exist, so the 0 comes from the ended audio and not from a failed lookup.
    EXPECT_EQ(audio().playEffect("sounds/Click.mp3"), 0u);
    audio().pauseAll();
    EXPECT_TRUE(backend.played().empty());
    EXPECT_EQ(backend.pauseCount(), 0);
}

TEST(AudioWithoutBackend, PlaysNothing) {
    engine::Engine engine;
    EXPECT_EQ(engine.audio().playEffect("sounds/Click.mp3"), 0u);
    engine.audio().end();
}

} // namespace
