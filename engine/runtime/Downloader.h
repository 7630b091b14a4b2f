#pragma once
// The downloader's interface; one implementation is linked per build: engine/backends/curl (libcurl on
// worker threads, described below) or engine/backends/web (the browser's fetch(), same caps). What both
// keep is checked by tests/engine/runtime/DownloaderContractTest.cpp.
// HTTP(S) to a file on a worker thread. Completion is delivered on the main thread through the
// scheduler. The body is written to a fresh "<target>.part.<pid>.XXXXXX" (created exclusively, never
// through a link; FileUtils::removeStaleTempFiles with PART_SUFFIX removes those of ended programs) and
// renamed to the target only when complete and
// within the caps; a failure removes the partial file and leaves any earlier target file untouched.
// Success needs a 2xx answer; only http and https are fetched, also after redirects. Progress and
// completion callbacks all run on the main thread (during Scheduler::update). Tasks wait in one queue
// for a small pool of worker threads (DownloaderOptions::workers), however many are created. Tasks
// with the same target run one after another in the order they were created, and a task still waiting
// in the queue is replaced by a newer one for its target: it fails with ERROR_REPLACED and is never
// fetched. Every task gets exactly one completion. The scheduler must outlive the downloader;
// completions still queued when the downloader is destroyed are dropped.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Scheduler;

struct DownloadTask {
    std::string requestURL;
    std::string storagePath;
    std::string identifier;
};

struct DownloaderOptions {
    long connectTimeoutSeconds = 10;
    long totalTimeoutSeconds = 60;
    // Stall guard: abort when fewer than lowSpeedBytes per second arrive for lowSpeedSeconds.
    long lowSpeedBytes = 1;
    long lowSpeedSeconds = 20;
    uint64_t maxBytes = 8 * 1024 * 1024;
    long maxRedirects = 5;
    // Transfers at the same time (worker threads, started as work arrives).
    int workers = 2;
    // Only these schemes are fetched.
    bool allowHttp = true;
    // When set, a complete body is published only if this accepts the partial file holding it; false
    // fails the task like any other refusal. Runs on the worker thread: it must not touch the engine.
    std::function<bool(const std::string& partPath)> acceptBody;
};

class Downloader {
public:
    // The error code of a task replaced by a newer one for its target before it started.
    static constexpr int ERROR_REPLACED = -2;
    // Partial files are "<target>" PART_SUFFIX "<pid>.XXXXXX".
    static constexpr const char* PART_SUFFIX = ".part.";

    Downloader(Scheduler& scheduler, DownloaderOptions options = {});
    ~Downloader(); // cancels running tasks, drops queued ones and joins the worker threads

    std::function<void(const DownloadTask&, int64_t received, int64_t expected)> onTaskProgress;
    std::function<void(const DownloadTask&)> onFileTaskSuccess;
    // errorCode: a curl code, -1 for our own refusals or ERROR_REPLACED; httpStatus 0 when none.
    std::function<void(const DownloadTask&, int errorCode, int httpStatus, const std::string& message)>
        onTaskError;

    void createDownloadFileTask(const std::string& url, const std::string& storagePath,
                                const std::string& identifier = "");
    // Tasks started and not yet delivered.
    int pendingTasks() const;
    // Blocks until every started task has finished on its worker (its completion is then queued on the
    // scheduler). For tests and shutdown.
    void waitForIdle();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
