#include "engine/runtime/Downloader.h"
#include "TempDir.h"
#include "engine/runtime/Scheduler.h"
#include "tests/support/CaseNames.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PartialFiles.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using engine::DownloaderOptions;
using engine::DownloadTask;
using testing_support::LoopbackHttpServer;
using testing_support::TempDir;

namespace {

using testing_support::hasPartialFile;

constexpr uint64_t MAX_BYTES = 1024;
// libcurl's code for a time-out (CURLE_OPERATION_TIMEDOUT); the tests do not include libcurl.
constexpr int CURL_TIMED_OUT = 28;

DownloaderOptions testOptions() {
    DownloaderOptions options;
    options.connectTimeoutSeconds = 5;
    options.totalTimeoutSeconds = 30;
    options.maxBytes = MAX_BYTES;
    options.maxRedirects = 3;
    return options;
}

struct Completion {
    DownloadTask task;
    bool success = false;
    int errorCode = 0;
    int httpStatus = 0;
    std::string message;
    std::thread::id thread;
};

// A bare scheduler (no engine), a loopback server and a downloader that records its completions.
class DownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(server.port(), 0);
        server.addRoute("/ok", LoopbackHttpServer::reply(200, "hello, glyph trail"));
        server.addRoute("/missing", LoopbackHttpServer::reply(404, "not here"));
        server.addRoute("/broken", LoopbackHttpServer::reply(500, "oops"));
        server.addRoute("/empty", LoopbackHttpServer::reply(204, ""));
        server.addRoute("/big-announced", LoopbackHttpServer::reply(200, std::string(MAX_BYTES + 1, 'x')));
        auto unannounced = LoopbackHttpServer::reply(200, std::string(64 * MAX_BYTES, 'y'));
        unannounced.contentLength = LoopbackHttpServer::NO_LENGTH;
        server.addRoute("/big-unannounced", unannounced);
        auto exact = LoopbackHttpServer::reply(200, std::string(MAX_BYTES, 'z'));
        exact.contentLength = LoopbackHttpServer::NO_LENGTH;
        server.addRoute("/exactly-max", exact);
        auto oneOver = LoopbackHttpServer::reply(200, std::string(MAX_BYTES + 1, 'w'));
        oneOver.contentLength = LoopbackHttpServer::NO_LENGTH; // the cap's edge without a length to read
        server.addRoute("/one-over-unannounced", oneOver);
        auto shortBody = LoopbackHttpServer::reply(200, "only ten b");
        shortBody.contentLength = 100; // announces more than it sends, then closes
        server.addRoute("/short", shortBody);
        auto longBody = LoopbackHttpServer::reply(200, "four and then some");
        longBody.contentLength = 4; // announces less than it sends
        server.addRoute("/long", longBody);
        server.addRoute("/loop", LoopbackHttpServer::redirect("/loop"));
        server.addRoute("/to-ok", LoopbackHttpServer::redirect("/ok"));
        server.addRoute("/to-file", LoopbackHttpServer::redirect("file:///etc/hostname"));
        auto drip = LoopbackHttpServer::reply(200, "abc");
        drip.contentLength = MAX_BYTES - 1; // within the cap, so only the clock can stop it
        drip.hangAfterBody = true;          // never finishes
        server.addRoute("/drip", drip);
        target = dir / "message.png";
    }

    void start(DownloaderOptions options = testOptions()) {
        downloader = std::make_unique<engine::Downloader>(scheduler, options);
        downloader->onFileTaskSuccess = [this](const DownloadTask& task) {
            completions.push_back({task, true, 0, 0, "", std::this_thread::get_id()});
        };
        downloader->onTaskError = [this](const DownloadTask& task, int code, int status,
                                         const std::string& text) {
            completions.push_back({task, false, code, status, text, std::this_thread::get_id()});
        };
        downloader->onTaskProgress = [this](const DownloadTask&, int64_t received, int64_t) {
            progressThreads.push_back(std::this_thread::get_id());
            lastReceived = received;
        };
    }

    // Runs one download to its end and delivers its completion the way the engine does: on a tick.
    const Completion& download(const std::string& url) {
        if (!downloader) start();
        downloader->createDownloadFileTask(url, target, "id-" + url);
        downloader->waitForIdle();
        EXPECT_TRUE(completions.empty()) << "a completion ran before the main thread ticked";
        EXPECT_EQ(downloader->pendingTasks(), 1);
        scheduler.update(0);
        EXPECT_EQ(downloader->pendingTasks(), 0);
        EXPECT_EQ(completions.size(), 1u);
        if (completions.empty()) completions.push_back({});
        return completions.back();
    }

    TempDir dir;
    LoopbackHttpServer server;
    engine::Scheduler scheduler;
    std::unique_ptr<engine::Downloader> downloader;
    std::string target;
    std::vector<Completion> completions;
    std::vector<std::thread::id> progressThreads;
    int64_t lastReceived = 0;
};

TEST_F(DownloaderTest, ASuccessfulDownloadPublishesTheFileOnTheMainThread) {
    const Completion& done = download(server.url("/ok"));
    EXPECT_TRUE(done.success) << done.message;
    EXPECT_EQ(done.task.requestURL, server.url("/ok"));
    EXPECT_EQ(done.task.storagePath, target);
    EXPECT_EQ(done.task.identifier, "id-" + server.url("/ok"));
    EXPECT_EQ(done.thread, std::this_thread::get_id());
    EXPECT_EQ(TempDir::read(target), "hello, glyph trail");
    EXPECT_FALSE(hasPartialFile(target));
    for (auto thread : progressThreads)
        EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_EQ(lastReceived, 18);
}

TEST_F(DownloaderTest, APlantedLinkAtThePartialFileIsNeverFollowed) {
    const std::string victim = dir.write("victim.txt", "keep me");
    std::filesystem::create_symlink(victim, target + ".part");
    const Completion& done = download(server.url("/ok"));
    EXPECT_TRUE(done.success) << done.message;
    EXPECT_EQ(TempDir::read(target), "hello, glyph trail");
    EXPECT_EQ(TempDir::read(victim), "keep me");
}

struct SuccessCase {
    const char* path;
    std::string content;
};

class DownloaderSuccessTest : public DownloaderTest, public ::testing::WithParamInterface<SuccessCase> {};

TEST_P(DownloaderSuccessTest, ReplacesAnOlderFile) {
    dir.write("message.png", "an older picture");
    const Completion& done = download(server.url(GetParam().path));
    EXPECT_TRUE(done.success) << done.message;
    EXPECT_EQ(TempDir::read(target), GetParam().content);
    EXPECT_FALSE(hasPartialFile(target));
}

INSTANTIATE_TEST_SUITE_P(Routes, DownloaderSuccessTest,
                         ::testing::Values(SuccessCase{"/ok", "hello, glyph trail"},
                                           SuccessCase{"/to-ok", "hello, glyph trail"},
                                           SuccessCase{"/empty", ""},
                                           SuccessCase{"/exactly-max", std::string(MAX_BYTES, 'z')},
                                           SuccessCase{"/long", "four"}),
                         [](const auto& info) { return testing_support::testNameOf(info.param.path); });

struct FailureCase {
    const char* path;
    int httpStatus;          // -1: any
    const char* messagePart; // our own wording, or "" for libcurl's
};

class DownloaderFailureTest : public DownloaderTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownloaderFailureTest, LeavesNoFileBehind) {
    const Completion& done = download(server.url(GetParam().path));
    EXPECT_FALSE(done.success);
    EXPECT_NE(done.errorCode, 0);
    EXPECT_FALSE(done.message.empty());
    if (GetParam().httpStatus >= 0) {
        EXPECT_EQ(done.httpStatus, GetParam().httpStatus);
    }
    EXPECT_NE(done.message.find(GetParam().messagePart), std::string::npos) << done.message;
    EXPECT_FALSE(TempDir::exists(target));
    EXPECT_FALSE(hasPartialFile(target));
}

TEST_P(DownloaderFailureTest, LeavesAnOlderFileUntouched) {
    dir.write("message.png", "an older picture");
    EXPECT_FALSE(download(server.url(GetParam().path)).success);
    EXPECT_EQ(TempDir::read(target), "an older picture");
    EXPECT_FALSE(hasPartialFile(target));
}

INSTANTIATE_TEST_SUITE_P(Routes, DownloaderFailureTest,
                         ::testing::Values(FailureCase{"/missing", 404, ""}, FailureCase{"/broken", 500, ""},
                                           FailureCase{"/no-such-route", 404, ""},
                                           FailureCase{"/big-announced", -1, "larger than 1024 bytes"},
                                           FailureCase{"/big-unannounced", -1, "larger than 1024 bytes"},
                                           FailureCase{"/one-over-unannounced", -1, "larger than 1024 bytes"},
                                           FailureCase{"/short", -1, ""}, FailureCase{"/loop", -1, ""},
                                           FailureCase{"/to-file", -1, ""}),
                         [](const auto& info) { return testing_support::testNameOf(info.param.path); });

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

class DownloaderSchemeTest : public DownloaderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DownloaderSchemeTest, OnlyHttpAndHttpsAreFetched) {
    const std::string hostname = dir.write("hostname", "secret");
    std::string url = GetParam();
    if (url == "file") url = "file://" + hostname;
    if (url == "ftp") url = "ftp://127.0.0.1:" + std::to_string(server.port()) + "/ok";
    const Completion& done = download(url);
    EXPECT_FALSE(done.success);
    EXPECT_EQ(done.errorCode, -1);
    EXPECT_FALSE(TempDir::exists(target));
    EXPECT_EQ(server.requestCount("/ok"), 0);
}

INSTANTIATE_TEST_SUITE_P(Urls, DownloaderSchemeTest,
                         ::testing::Values("file", "ftp", "gopher://127.0.0.1/", "", "message.png",
                                           "javascript:alert(1)"),
                         testing_support::ValueName());

TEST_F(DownloaderTest, PlainHttpCanBeRefused) {
    DownloaderOptions options = testOptions();
    options.allowHttp = false;
    start(options);
    EXPECT_FALSE(download(server.url("/ok")).success);
    EXPECT_EQ(server.requestCount("/ok"), 0);
}

TEST_F(DownloaderTest, AnUnwritableTargetIsAnError) {
    target = dir / "no-such-dir/message.png";
    EXPECT_FALSE(download(server.url("/ok")).success);
    EXPECT_FALSE(TempDir::exists(target));
}

// Holds each worker that reaches it (in acceptBody, with a complete body) until released.
class Gate {
public:
    bool pass() {
        std::unique_lock lock(mutex_);
        ++arrivals_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        return true;
    }
    void waitForArrivals(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return arrivals_ >= count; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrivals_ = 0;
    bool open_ = false;
};

DownloaderOptions gatedOptions(Gate& gate, int workers) {
    DownloaderOptions options = testOptions();
    options.workers = workers;
    options.acceptBody = [&gate](const std::string&) { return gate.pass(); };
    return options;
}

int threadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

TEST_F(DownloaderTest, DownloadsToOneTargetRunInOrderAndTheLastOneWins) {
    server.addRoute("/first", LoopbackHttpServer::reply(200, "first picture"));
    server.addRoute("/second", LoopbackHttpServer::reply(200, "second picture"));
    Gate gate;
    start(gatedOptions(gate, 2));
    downloader->createDownloadFileTask(server.url("/first"), target, "first");
    gate.waitForArrivals(1); // the first is under way: the second waits for it, a worker being free
    downloader->createDownloadFileTask(server.url("/second"), target, "second");
    EXPECT_EQ(downloader->pendingTasks(), 2);
    gate.release();
    downloader->waitForIdle();
    scheduler.update(0);
    ASSERT_EQ(completions.size(), 2u);
    EXPECT_EQ(completions[0].task.identifier, "first");
    EXPECT_EQ(completions[1].task.identifier, "second");
    EXPECT_TRUE(completions[0].success && completions[1].success);
    EXPECT_EQ(TempDir::read(target), "second picture");
}

// Messages that arrive faster than their pictures download: only the newest waiting one is fetched.
TEST_F(DownloaderTest, AWaitingDownloadIsReplacedByANewerOneForTheSameTarget) {
    server.addRoute("/busy", LoopbackHttpServer::reply(200, "elsewhere"));
    for (const char* name : {"/old1", "/old2", "/new"})
        server.addRoute(name, LoopbackHttpServer::reply(200, std::string("picture ") + name));
    Gate gate;
    start(gatedOptions(gate, 1));
    downloader->createDownloadFileTask(server.url("/busy"), dir / "other.png", "busy");
    gate.waitForArrivals(1); // the one worker is taken
    for (const char* name : {"/old1", "/old2", "/new"})
        downloader->createDownloadFileTask(server.url(name), target, name);
    gate.release();
    downloader->waitForIdle();
    scheduler.update(0);
    EXPECT_EQ(downloader->pendingTasks(), 0);
    ASSERT_EQ(completions.size(), 4u);
    int replaced = 0;
    for (const Completion& done : completions) {
        const bool old = done.task.identifier.compare(0, 4, "/old") == 0;
        EXPECT_EQ(done.success, !old) << done.task.identifier;
        if (old) {
            EXPECT_EQ(done.errorCode, engine::Downloader::ERROR_REPLACED);
        }
        replaced += old ? 1 : 0;
    }
    EXPECT_EQ(replaced, 2);
    EXPECT_EQ(server.requestCount("/old1") + server.requestCount("/old2"), 0);
    EXPECT_EQ(TempDir::read(target), "picture /new");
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

TEST_F(DownloaderTest, ACompletionQueuedBeforeTheDownloaderWentAwayIsDropped) {
    start();
    downloader->createDownloadFileTask(server.url("/ok"), target);
    downloader->waitForIdle();
    downloader.reset();
    scheduler.update(0); // must not call into the destroyed downloader
    EXPECT_TRUE(completions.empty());
    EXPECT_EQ(TempDir::read(target), "hello, glyph trail");
}

} // namespace
