#pragma once
// The downloader tests' fixture: a bare scheduler (no engine), a loopback HTTP server with one route per
// answer the tests need, and a downloader that records its completions; a gate that holds workers.
#include "engine/base/Scheduler.h"
#include "engine/runtime/Downloader.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PartialFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace downloader_test {

using engine::DownloaderOptions;
using engine::DownloadTask;
using testing_support::hasPartialFile;
using testing_support::LoopbackHttpServer;
using testing_support::TempDir;

constexpr uint64_t MAX_BYTES = 1024;

inline DownloaderOptions testOptions() {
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

inline DownloaderOptions gatedOptions(Gate& gate, int workers) {
    DownloaderOptions options = testOptions();
    options.workers = workers;
    options.acceptBody = [&gate](const std::string&) { return gate.pass(); };
    return options;
}

} // namespace downloader_test
