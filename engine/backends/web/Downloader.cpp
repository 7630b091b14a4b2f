// engine::Downloader in the browser: fetch() instead of libcurl, with the same caps. The body streams
// into memory and is refused as soon as it passes maxBytes; the whole request is aborted after
// totalTimeoutSeconds (connectTimeoutSeconds bounds the wait for the answer's headers); only http and
// https are fetched, and a redirect must stay on them. A complete body is written to "<target>.part",
// checked by acceptBody and renamed to the target; every failure removes the partial file. Callbacks
// run on the main thread through the scheduler, as on desktop. Tasks with one target run in order; one
// still waiting is replaced by a newer one for its target.
//
// Each fetch is named to the page by its downloader (the address of its state) and a number of that
// downloader's own, and the page's answer comes back with both. A downloader that goes cancels its
// fetches on the way: the page aborts them, removes their partial files and never answers them, so an
// answer only ever reaches a downloader that is still there. (The page runs one thread: an answer never
// arrives while a downloader is being made or destroyed.)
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
EM_JS(void, gt_js_fetch, (void* owner, int id, const char* url, const char* partPath, double maxBytes,
                          double connectSeconds, double totalSeconds), {
    Module.fetchToFile(owner, id, UTF8ToString(url), UTF8ToString(partPath), maxBytes, connectSeconds,
                       totalSeconds);
});
EM_JS(void, gt_js_fetch_cancel, (void* owner, int id), {
    Module.cancelFetch(owner, id);
});
// clang-format on

// A downloader's own state and its fetches; its address names them to the page.
struct Fetches {
    Fetches(Downloader* d, Scheduler& s, DownloaderOptions o)
        : owner(std::make_shared<Downloader*>(d)), scheduler(s), options(std::move(o)) {}

    // The downloader, as the outcomes queued on the scheduler find it: null once it has gone, so an
    // outcome that runs after that tells no one.
    std::shared_ptr<Downloader*> owner;
    Scheduler& scheduler;
    DownloaderOptions options;
    std::map<std::string, std::deque<DownloadTask>> queues; // per target, first one running
    std::unordered_map<int, std::string> running;           // fetch id -> target
    int pending = 0;
    int nextFetchId = 1;

    void start(const std::string& target);
    // The page's answer to fetch `id` (one of these, still running, or ignored).
    void finish(int id, int status, const char* error, double received);
    void fail(const DownloadTask& task, int code, int status, const std::string& message);
    void done(const std::string& target);
};

} // namespace

struct Downloader::Impl : Fetches {
    using Fetches::Fetches;
};

void Fetches::start(const std::string& target) {
    const DownloadTask& task = queues[target].front();
    if (!engine::isWebLink(task.requestURL) ||
        (!options.allowHttp && task.requestURL.compare(0, 5, "https") != 0)) {
        fail(task, -1, 0, "only http and https are fetched");
        return;
    }
    const int id = nextFetchId++;
    running[id] = target;
    gt_js_fetch(this, id, task.requestURL.c_str(), (task.storagePath + ".part").c_str(),
                static_cast<double>(options.maxBytes), static_cast<double>(options.connectTimeoutSeconds),
                static_cast<double>(options.totalTimeoutSeconds));
}

void Fetches::fail(const DownloadTask& task, int code, int status, const std::string& message) {
    std::remove((task.storagePath + ".part").c_str());
    GT_LOGW("Downloader", "%s failed: %s", task.requestURL.c_str(), message.c_str());
    const DownloadTask copy = task;
    scheduler.performFunctionInMainThread([owner = owner, copy, code, status, message] {
        Downloader* d = *owner;
        if (!d || !d->onTaskError) return;
        auto callback = d->onTaskError; // a copy: the callback may destroy the downloader
        callback(copy, code, status, message);
    });
    done(task.storagePath);
}

void Fetches::done(const std::string& target) {
    auto& queue = queues[target];
    queue.pop_front();
    --pending;
    if (queue.empty())
        queues.erase(target);
    else
        start(target);
}

void Fetches::finish(int id, int status, const char* error, double received) {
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
    const int64_t bytes = static_cast<int64_t>(received);
    scheduler.performFunctionInMainThread([owner = owner, copy, bytes] {
        // Copies, and the owner looked up again: a callback may destroy the downloader.
        if (Downloader* d = *owner; d && d->onTaskProgress) {
            auto callback = d->onTaskProgress;
            callback(copy, bytes, bytes);
        }
        if (Downloader* d = *owner; d && d->onFileTaskSuccess) {
            auto callback = d->onFileTaskSuccess;
            callback(copy);
        }
    });
    done(target);
}

Downloader::Downloader(Scheduler& scheduler, DownloaderOptions options)
    : impl_(std::make_unique<Impl>(this, scheduler, std::move(options))) {}

Downloader::~Downloader() {
    // Outcomes still queued on the scheduler find no one to tell.
    *impl_->owner = nullptr;
    // The fetches still on their way are aborted and will not be answered (see the file comment).
    for (const auto& [id, target] : impl_->running)
        gt_js_fetch_cancel(static_cast<Fetches*>(impl_.get()), id);
}

void Downloader::createDownloadFileTask(const std::string& url, const std::string& storagePath,
                                        const std::string& identifier) {
    auto& queue = impl_->queues[storagePath];
    // Tasks still waiting behind the running one are replaced by this newer one and never fetched.
    while (queue.size() > 1) {
        const DownloadTask replaced = queue.back();
        queue.pop_back();
        --impl_->pending;
        impl_->scheduler.performFunctionInMainThread([owner = impl_->owner, replaced] {
            Downloader* d = *owner;
            if (!d || !d->onTaskError) return;
            auto callback = d->onTaskError;
            callback(replaced, ERROR_REPLACED, 0, "replaced by a newer download to the same file");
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

// Called by Module.fetchToFile when a fetch of a downloader still there has ended: the body is in the
// ".part" file when error is "".
extern "C" EMSCRIPTEN_KEEPALIVE void gt_fetch_done(void* owner, int id, int status, const char* error,
                                                   double received) {
    if (owner) static_cast<engine::Fetches*>(owner)->finish(id, status, error, received);
}
