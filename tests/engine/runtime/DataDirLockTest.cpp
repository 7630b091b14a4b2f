/*
 * Checks that a DataDirLock gives a directory to one holder at a time, even between objects in one
 * process, and that removing or replacing the lock file does not let a second holder in.
 * Contention shows up as Busy, a missing directory as Failed with a message naming it. Each case
 * uses its own temporary directory, so no lock carries over.
 */
#include "engine/runtime/DataDirLock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/file.h>
#include <unistd.h>

using testing_support::TempDir;

namespace {

TEST(DataDirLockTest, OneHolderAtATime) {
    TempDir dir;
    engine::DataDirLock first, second;
    ASSERT_EQ(first.acquire(dir.path()), engine::DataDirLock::Result::Acquired);
    EXPECT_EQ(second.acquire(dir.path()), engine::DataDirLock::Result::Busy);
    first.release();
    EXPECT_EQ(second.acquire(dir.path()), engine::DataDirLock::Result::Acquired);
    std::string error;
    engine::DataDirLock missing;
    EXPECT_EQ(missing.acquire(dir / "none", &error), engine::DataDirLock::Result::Failed);
    EXPECT_NE(error.find("none"), std::string::npos);
}

// Whoever holds the directory keeps it: deleting or replacing ".lock" under a running holder does not
// let a second one in, and a holder of only ".lock" (an earlier version) still keeps a new one out.
TEST(DataDirLockTest, TheLockFileCannotBeDeletedFromUnderTheHolder) {
    const std::string lockName = engine::DataDirLock::LOCK_FILE;
    const struct {
        const char* name;
        std::function<void(const TempDir&)> meddle;
    } cases[] = {
        {"deleted", [&](const TempDir& dir) { std::filesystem::remove(dir / lockName); }},
        {"replaced",
         [&](const TempDir& dir) {
             // Removing first makes write create a new file; writing over the old one would keep
             // the very file the holder locked.
             std::filesystem::remove(dir / lockName);
             dir.write(lockName, "");
         }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        engine::DataDirLock first, second;
        ASSERT_EQ(first.acquire(dir.path()), engine::DataDirLock::Result::Acquired);
        c.meddle(dir);
        EXPECT_EQ(second.acquire(dir.path()), engine::DataDirLock::Result::Busy) << c.name;
    }
    TempDir dir;
    const int earlier = ::open((dir / lockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(earlier, 0);
    // LOCK_NB makes a conflict fail at once instead of hanging the test.
    ASSERT_EQ(::flock(earlier, LOCK_EX | LOCK_NB), 0);
    engine::DataDirLock lock;
    EXPECT_EQ(lock.acquire(dir.path()), engine::DataDirLock::Result::Busy);
    ::close(earlier);
    // Closing the only descriptor drops its flock. The object that was just told Busy must now
    // succeed, so a refused acquire may leave nothing held.
    EXPECT_EQ(lock.acquire(dir.path()), engine::DataDirLock::Result::Acquired);
}

} // namespace
