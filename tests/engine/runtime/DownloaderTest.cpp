// The libcurl downloader's own behaviour, beyond what every downloader keeps (DownloaderContractTest):
// a partial file created exclusively, libcurl's redirect limit and time-outs, the stall guard, the
// small pool of worker threads and cancellation of running transfers.
#include "DownloaderFixture.h"

using namespace downloader_test;

namespace {

// libcurl's code for a time-out (CURLE_OPERATION_TIMEDOUT); the tests do not include libcurl.
constexpr int CURL_TIMED_OUT = 28;

int threadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

TEST_F(DownloaderTest, APlantedLinkAtThePartialFileIsNeverFollowed) {
    const std::string victim = dir.write("victim.txt", "keep me");
    std::filesystem::create_symlink(victim, target + ".part");
    const Completion& done = download(server.url("/ok"));
    EXPECT_TRUE(done.success) << done.message;
    EXPECT_EQ(TempDir::read(target), "hello, glyph trail");
    EXPECT_EQ(TempDir::read(victim), "keep me");
}

TEST_F(DownloaderTest, ARedirectLoopStopsAtTheRedirectLimit) {
    EXPECT_FALSE(download(server.url("/loop")).success);
    EXPECT_LE(server.requestCount("/loop"), testOptions().maxRedirects + 1);
}

TEST_F(DownloaderTest, ATransferThatNeverEndsTimesOut) {
    DownloaderOptions options = testOptions();
    options.totalTimeoutSeconds = 1;
    start(options);
    dir.write("message.png", "an older picture");
    const Completion& done = download(server.url("/drip"));
    EXPECT_FALSE(done.success);
    EXPECT_EQ(done.errorCode, CURL_TIMED_OUT) << done.message;
    EXPECT_EQ(TempDir::read(target), "an older picture");
    EXPECT_FALSE(hasPartialFile(target));
    server.waitForConnectionsClosed(); // the client hung up, so the server lets go too
}

TEST_F(DownloaderTest, AStalledTransferIsAbortedByTheLowSpeedGuard) {
    DownloaderOptions options = testOptions();
    options.lowSpeedBytes = 100;
    options.lowSpeedSeconds = 1;
    start(options);
    const Completion& done = download(server.url("/drip"));
    EXPECT_FALSE(done.success);
    EXPECT_EQ(done.errorCode, CURL_TIMED_OUT) << done.message;
    EXPECT_FALSE(TempDir::exists(target));
    EXPECT_FALSE(hasPartialFile(target));
    server.waitForConnectionsClosed();
}

// However many downloads are queued, they share the pool's few threads.
TEST_F(DownloaderTest, ManyQueuedDownloadsShareASmallPoolOfThreads) {
    constexpr int tasks = 200, workers = 2;
    Gate gate;
    const int before = threadCount();
    start(gatedOptions(gate, workers));
    for (int i = 0; i < tasks; ++i)
        downloader->createDownloadFileTask(server.url("/ok"), dir / ("picture" + std::to_string(i)), "");
    gate.waitForArrivals(workers); // every worker holds a finished body
    const int during = threadCount();
    gate.release();
    downloader->waitForIdle();
    scheduler.update(0);
    // The pool, plus the loopback server's threads of the connections still closing.
    EXPECT_LE(during - before, 3 * workers);
    EXPECT_EQ(static_cast<int>(completions.size()), tasks);
    for (const Completion& done : completions)
        EXPECT_TRUE(done.success) << done.message;
}

TEST_F(DownloaderTest, DestroyingTheDownloaderCancelsRunningTasks) {
    start(); // 30 s time-out: only the cancellation can end this transfer early
    downloader->createDownloadFileTask(server.url("/drip"), target);
    server.waitForRequests("/drip"); // the transfer is under way
    downloader.reset();
    scheduler.update(0);
    EXPECT_TRUE(completions.empty());
    EXPECT_FALSE(TempDir::exists(target));
    EXPECT_FALSE(hasPartialFile(target));
    server.waitForConnectionsClosed();
}

} // namespace
