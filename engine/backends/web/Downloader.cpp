// engine::Downloader in the browser: fetch() instead of libcurl, with the same caps. The body streams
// into memory and is refused as soon as it passes maxBytes; the whole request is aborted after
// totalTimeoutSeconds (connectTimeoutSeconds bounds the wait for the answer's headers); only http and
// https are fetched, and a redirect must stay on them. A complete body is written to "<target>.part",
// checked by acceptBody and renamed to the target; every failure removes the partial file. Callbacks
// run on the main thread through the scheduler, as on desktop. Tasks with one target run in order; one
// still waiting is replaced by a newer one for its target.
#include "engine/runtime/Downloader.h"

#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/WebLink.h"

#include <emscripten.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

namespace engine {

namespace {
// clang-format off
EM_JS(void, gt_js_fetch, (int id, const char* url, const char* partPath, double maxBytes,
                          double connectSeconds, double totalSeconds), {
    Module.fetchToFile(id, UTF8ToString(url), UTF8ToString(partPath), maxBytes, connectSeconds,
                       totalSeconds);
});
// clang-format on

// Fetches on their way, by id: what to call with the answer.
using FetchDone = std::function<void(int status, const char* error, double received)>;
std::unordered_map<int, FetchDone>& liveFetches() {
    static std::unordered_map<int, FetchDone> fetches;
    return fetches;
}
int nextFetchId = 1;

} // namespace

struct Downloader::Impl {
    Downloader* owner;
    Scheduler& scheduler;
    DownloaderOptions options;
    std::map<std::string, std::deque<DownloadTask>> queues; // per target, first one running
    std::unordered_map<int, std::string> running;           // fetch id -> target
    int pending = 0;

    void start(const std::string& target);
    void finish(int id, int status, const char* error, double received);
    void fail(const DownloadTask& task, int code, int status, const std::string& message);
    void done(const std::string& target);
};

void Downloader::Impl::start(const std::string& target) {
    const DownloadTask& task = queues[target].front();
    if (!engine::isWebLink(task.requestURL) ||
        (!options.allowHttp && task.requestURL.compare(0, 5, "https") != 0)) {
        fail(task, -1, 0, "only http and https are fetched");
        return;
    }
    const int id = nextFetchId++;
    running[id] = target;
    liveFetches()[id] = [this, id](int status, const char* error, double received) {
        finish(id, status, error, received);
    };
    gt_js_fetch(id, task.requestURL.c_str(), (task.storagePath + ".part").c_str(),
                static_cast<double>(options.maxBytes), static_cast<double>(options.connectTimeoutSeconds),
                static_cast<double>(options.totalTimeoutSeconds));
}

void Downloader::Impl::fail(const DownloadTask& task, int code, int status, const std::string& message) {
    std::remove((task.storagePath + ".part").c_str());
    GT_LOGW("Downloader", "%s failed: %s", task.requestURL.c_str(), message.c_str());
    const DownloadTask copy = task;
    Downloader* d = owner;
    scheduler.performFunctionInMainThread([d, copy, code, status, message] {
        if (d->onTaskError) d->onTaskError(copy, code, status, message);
    });
    done(task.storagePath);
}

void Downloader::Impl::done(const std::string& target) {
    auto& queue = queues[target];
    queue.pop_front();
    --pending;
    if (queue.empty())
        queues.erase(target);
    else
        start(target);
}

void Downloader::Impl::finish(int id, int status, const char* error, double received) {
    const auto it = running.find(id);
    if (it == running.end()) return;
    const std::string target = it->second;
    running.erase(it);
    const DownloadTask& task = queues[target].front();
    if (error && *error) {
        fail(task, -1, status, error);
        return;
    }
    if (status < 200 || status > 299) {
        fail(task, -1, status, "HTTP status " + std::to_string(status));
        return;
    }
    const std::string part = task.storagePath + ".part";
    if (options.acceptBody && !options.acceptBody(part)) {
        fail(task, -1, status, "the body was refused");
        return;
    }
    if (std::rename(part.c_str(), task.storagePath.c_str()) != 0) {
        fail(task, -1, status, "cannot store the file");
        return;
    }
    const DownloadTask copy = task;
    Downloader* d = owner;
    const int64_t bytes = static_cast<int64_t>(received);
    scheduler.performFunctionInMainThread([d, copy, bytes] {
        if (d->onTaskProgress) d->onTaskProgress(copy, bytes, bytes);
        if (d->onFileTaskSuccess) d->onFileTaskSuccess(copy);
    });
    done(target);
}

Downloader::Downloader(Scheduler& scheduler, DownloaderOptions options)
    : impl_(std::make_unique<Impl>(Impl{this, scheduler, std::move(options), {}, {}, 0})) {}

Downloader::~Downloader() {
    // Answers still on their way find no owner and are dropped.
    for (auto& [id, target] : impl_->running)
        liveFetches().erase(id);
}

void Downloader::createDownloadFileTask(const std::string& url, const std::string& storagePath,
                                        const std::string& identifier) {
    auto& queue = impl_->queues[storagePath];
    // Tasks still waiting behind the running one are replaced by this newer one and never fetched.
    while (queue.size() > 1) {
        const DownloadTask replaced = queue.back();
        queue.pop_back();
        --impl_->pending;
        Downloader* d = this;
        impl_->scheduler.performFunctionInMainThread([d, replaced] {
            if (d->onTaskError)
                d->onTaskError(replaced, ERROR_REPLACED, 0, "replaced by a newer download to the same file");
        });
    }
    queue.push_back({url, storagePath, identifier});
    ++impl_->pending;
    if (queue.size() == 1) impl_->start(storagePath);
}

int Downloader::pendingTasks() const {
    return impl_->pending;
}

void Downloader::waitForIdle() {
    // The browser cannot block for an answer; fetches finish on the page's own event loop.
}

} // namespace engine

// Called by Module.fetchToFile when a fetch has ended: the body is in the ".part" file when error is "".
extern "C" EMSCRIPTEN_KEEPALIVE void gt_fetch_done(int id, int status, const char* error, double received) {
    auto it = engine::liveFetches().find(id);
    if (it == engine::liveFetches().end()) return;
    const engine::FetchDone done = std::move(it->second);
    engine::liveFetches().erase(it);
    done(status, error, received);
}
