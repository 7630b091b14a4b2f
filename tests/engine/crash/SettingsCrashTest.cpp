// The settings store under sudden death: a child process writes a new complete set of values and
// flushes, over and over, reporting each finished flush on a pipe; the parent kills it with SIGKILL at
// seeded random moments (after a random number of reported flushes, so the kill lands anywhere in the
// next write). After every kill the file loads and holds one complete set, the last reported one or
// the one being written, never a mix and never defaults.
#include "engine/runtime/SettingsStore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int KILLS = 200;
constexpr int KEYS = 40;

// Every key of generation `g` holds g (ints), its text (strings) and a bool of its parity, so a file
// mixing two generations shows.
void writeGeneration(engine::SettingsStore& store, int generation) {
    for (int k = 0; k < KEYS; ++k) {
        const std::string key = "key" + std::to_string(k);
        store.setIntegerForKey(key + "_pos", generation);
        store.setStringForKey(key + "_text",
                              "generation " + std::to_string(generation) + std::string(k * 7, '.'));
    }
    store.setBoolForKey("odd", generation % 2 == 1);
    store.setIntegerForKey("generation", generation);
}

// The generation a loaded store holds, or -1 when it is not one complete generation.
int completeGeneration(const engine::SettingsStore& store) {
    if (!store.hasKey("generation")) return -1;
    const int generation = store.getIntegerForKey("generation", -1);
    if (store.getBoolForKey("odd") != (generation % 2 == 1)) return -1;
    for (int k = 0; k < KEYS; ++k) {
        const std::string key = "key" + std::to_string(k);
        if (store.getIntegerForKey(key + "_pos", -1) != generation) return -1;
        if (store.getStringForKey(key + "_text") !=
            "generation " + std::to_string(generation) + std::string(k * 7, '.'))
            return -1;
    }
    return generation;
}

// The child: loads the file, then writes generations from `first` on, reporting each flushed one.
[[noreturn]] void runWriter(const std::string& path, int first, int reportFd) {
    engine::SettingsStore store;
    store.load(path);
    for (int generation = first;; ++generation) {
        writeGeneration(store, generation);
        if (!store.flush()) _exit(2);
        if (::write(reportFd, &generation, sizeof(generation)) != sizeof(generation)) _exit(3);
    }
}

TEST(SettingsCrashTest, AKilledWriterAlwaysLeavesOneCompleteSet) {
    char pattern[] = "/tmp/glyphtrail-crash-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string path = dir + "/settings.json";
    {
        engine::SettingsStore store;
        store.load(path);
        writeGeneration(store, 0);
        ASSERT_TRUE(store.flush());
    }

    std::mt19937 random(20240611);
    int lastReported = 0;
    int losses = 0, mixes = 0, olderThanReported = 0, newerSeen = 0;
    for (int kill = 0; kill < KILLS; ++kill) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const int first = lastReported + 1;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            runWriter(path, first, fds[1]);
        }
        ::close(fds[1]);
        // Let the writer finish a seeded number of flushes (0 = kill it during its first one).
        const int flushes = std::uniform_int_distribution<int>(0, 3)(random);
        for (int i = 0; i < flushes; ++i) {
            int generation = 0;
            ASSERT_EQ(::read(fds[0], &generation, sizeof(generation)), ssize_t(sizeof(generation)));
            lastReported = generation;
        }
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Reports written just before the kill still count: the flush behind them had finished.
        int generation = 0;
        while (::read(fds[0], &generation, sizeof(generation)) == ssize_t(sizeof(generation)))
            lastReported = generation;
        ::close(fds[0]);

        engine::SettingsStore reloaded;
        reloaded.load(path);
        const int found = completeGeneration(reloaded);
        if (!reloaded.hasKey("generation"))
            ++losses;
        else if (found < 0)
            ++mixes;
        else if (found < lastReported)
            ++olderThanReported;
        else if (found > lastReported)
            ++newerSeen; // the flush in progress had already renamed
        if (found > lastReported) lastReported = found;
        ASSERT_FALSE(std::filesystem::exists(path + ".damaged")) << "kill " << kill << " damaged the file";
    }
    std::printf("[ crash    ] %d kills: %d losses, %d mixes, %d older than reported, %d finished but not yet "
                "reported; last generation %d\n",
                KILLS, losses, mixes, olderThanReported, newerSeen, lastReported);
    EXPECT_EQ(losses, 0);
    EXPECT_EQ(mixes, 0);
    EXPECT_EQ(olderThanReported, 0);
    std::filesystem::remove_all(dir);
}

} // namespace
