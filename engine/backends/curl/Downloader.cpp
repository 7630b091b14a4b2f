// The downloader over libcurl: tasks wait in one queue for a small pool of worker threads (started as
// work arrives, at most DownloaderOptions::workers), each driving its own multi handle so that the
// destructor can wake it at once (curl_multi_wakeup) instead of waiting for the next progress call.
#include "engine/runtime/Downloader.h"

#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>

#if LIBCURL_VERSION_NUM < 0x074400
#error "the downloader needs libcurl 7.68 or later (curl_multi_poll, curl_multi_wakeup)"
#endif

namespace engine {

namespace {

const char* const TAG = "Downloader";

// The libcurl global set-up must happen once per process, however many downloaders are created;
// the constructor calls this before it can start any worker.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// What a finished task reports on the main thread.
struct Outcome {
    bool success = false;
    int errorCode = 0;
    int httpStatus = 0;
    std::string message;

    // The code -1 marks failures decided here; failures reported by libcurl carry their positive
    // CURLcode instead.
    static Outcome refused(std::string message, int httpStatus = 0) {
        return {false, -1, httpStatus, std::move(message)};
    }
};

// Shared with the functions queued on the scheduler, which may run after the downloader is gone.
struct Delivery {
    Downloader* owner = nullptr; // null once the downloader is destroyed; main thread only
    // Raised when a task is created and lowered when its outcome function runs on the scheduler.
    std::atomic<int> pending{0};
};

// Shared by the queue, the worker and the functions on the scheduler. `task` is filled in before
// queueing and not changed afterwards; the atomics carry progress from the worker to the main
// thread.
struct TaskState {
    DownloadTask task;
    std::atomic<int64_t> received{0};
    std::atomic<int64_t> expected{0};
    std::atomic<bool> progressQueued{false};
};

} // namespace

struct Downloader::Impl {
    struct Worker {
        std::thread thread;
        CURLM* multi = nullptr; // set while a transfer runs, for wake-ups
    };
    // What the libcurl callbacks get as their user pointer. The two flags remember why a callback
    // stopped the transfer, since libcurl's own result would only say that it was aborted.
    struct Transfer {
        Impl* impl;
        std::shared_ptr<TaskState> state;
        std::FILE* file;
        uint64_t written = 0;
        bool tooLarge = false;
        bool writeFailed = false;
        // Starts at -1 so that the first call, with 0 bytes received, already counts as a change.
        int64_t lastReported = -1;
    };

    Impl(Scheduler& s, DownloaderOptions o)
        : scheduler(s), options(o), delivery(std::make_shared<Delivery>()) {}

    void work(Worker& worker);
    using Queue = std::list<std::shared_ptr<TaskState>>;
    // The first queued task whose target no running task writes; queue.end() when none. Under the lock.
    // Only tasks of busy targets (at most one per worker) are passed over.
    Queue::iterator nextReady();
    Outcome download(Worker& worker, const std::shared_ptr<TaskState>& state);
    Outcome transfer(Worker& worker, const std::shared_ptr<TaskState>& state, std::FILE* file);
    void deliver(const std::shared_ptr<TaskState>& state, Outcome outcome);
    void queueProgress(const std::shared_ptr<TaskState>& state);

    static size_t onWrite(char* data, size_t size, size_t count, void* user);
    static int onProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t);

    Scheduler& scheduler;
    const DownloaderOptions options;
    std::shared_ptr<Delivery> delivery;

    // Guards the queue, `waiting`, `busyTargets`, `running` and the `multi` pointer of each
    // worker.
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> cancelled{false};
    // Tasks not yet taken by a worker, oldest first; at most one per target (a newer one replaces it),
    // found by its target in `waiting`.
    Queue queue;
    // List iterators stay valid while other tasks are added or erased, so they can be kept here.
    std::unordered_map<std::string, Queue::iterator> waiting;
    // Targets a worker is writing: two tasks never share one ".part" file, and a target's tasks run in
    // the order they were created.
    std::set<std::string> busyTargets;
    int running = 0;
    // A list, because each thread holds a reference to its own entry, which must not move when
    // more workers are added.
    std::list<Worker> workers;
};

Downloader::Downloader(Scheduler& scheduler, DownloaderOptions options)
    : impl_(std::make_unique<Impl>(scheduler, options)) {
    initCurlOnce();
    impl_->delivery->owner = this;
}

// The flag is set under the lock so that a worker about to sleep cannot miss it. Joining happens
// without the lock, because workers need it to finish. Only then is the owner cleared, which turns
// functions still on the scheduler into no-ops for the handlers.
Downloader::~Downloader() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->cancelled = true;
        for (auto& worker : impl_->workers)
            if (worker.multi) curl_multi_wakeup(worker.multi);
    }
    impl_->changed.notify_all();
    for (auto& worker : impl_->workers)
        if (worker.thread.joinable()) worker.thread.join();
    impl_->delivery->owner = nullptr;
}

// A newer task replaces one still waiting for the same path, but not one already running: then it
// waits until that one has finished.
void Downloader::createDownloadFileTask(const std::string& url, const std::string& storagePath,
                                        const std::string& identifier) {
    auto state = std::make_shared<TaskState>();
    state->task = {url, storagePath, identifier};
    // Counted before the task is queued, so its completion cannot lower the count first.
    impl_->delivery->pending.fetch_add(1);

    std::vector<std::shared_ptr<TaskState>> replaced;
    bool noWorker = false;
    {
        std::lock_guard lock(impl_->mutex);
        auto& queue = impl_->queue;
        if (auto it = impl_->waiting.find(storagePath); it != impl_->waiting.end()) {
            replaced.push_back(*it->second);
            queue.erase(it->second);
            impl_->waiting.erase(it);
        }
        impl_->waiting[storagePath] = queue.insert(queue.end(), state);
        const std::size_t limit = static_cast<std::size_t>(std::max(1, impl_->options.workers));
        // Starts a thread only when the tasks outnumber the workers. With 2 workers, 1 running and
        // 1 task queued, 2 < 2 is false and the idle worker takes it; with both running, 2 < 3
        // starts a third if the limit allows.
        if (impl_->workers.size() < limit &&
            impl_->workers.size() < queue.size() + static_cast<std::size_t>(impl_->running)) {
            Impl::Worker& worker = impl_->workers.emplace_back();
            try {
                // The new thread first waits for the mutex held here, so it sees the queue only
                // once this block is done.
                worker.thread = std::thread([impl = impl_.get(), &worker] { impl->work(worker); });
            } catch (const std::system_error& error) {
                impl_->workers.pop_back();
                GT_LOGE(TAG, "cannot start a download thread: %s", error.what());
                // Without any worker the task would wait for ever; with one it waits its turn.
                if (impl_->workers.empty()) {
                    // The last entry is the task just added, as the lock has been held since.
                    queue.pop_back();
                    impl_->waiting.erase(storagePath);
                    noWorker = true;
                }
            }
        }
    }
    // Workers and waitForIdle() share this condition, so waking a single waiter could pick the
    // wrong one.
    impl_->changed.notify_all();
    for (const auto& old : replaced)
        impl_->deliver(old, {false, ERROR_REPLACED, 0, "replaced by a newer download to the same file"});
    if (noWorker) impl_->deliver(state, Outcome::refused("cannot start a download thread"));
}

int Downloader::pendingTasks() const {
    return impl_->delivery->pending.load();
}

void Downloader::waitForIdle() {
    std::unique_lock lock(impl_->mutex);
    impl_->changed.wait(lock, [this] { return impl_->running == 0 && impl_->queue.empty(); });
}

Downloader::Impl::Queue::iterator Downloader::Impl::nextReady() {
    return std::find_if(queue.begin(), queue.end(),
                        [this](const auto& state) { return !busyTargets.count(state->task.storagePath); });
}

// The loop of one worker thread: takes the oldest task with a free target, downloads it without
// the lock, and repeats until the downloader is destroyed. Tasks still queued at that point are
// dropped without a callback.
void Downloader::Impl::work(Worker& worker) {
    std::unique_lock lock(mutex);
    while (true) {
        changed.wait(lock, [&] { return cancelled || nextReady() != queue.end(); });
        if (cancelled) return;
        const auto it = nextReady();
        // A copy of the pointer, since erasing the queue entry below would otherwise drop the
        // task.
        std::shared_ptr<TaskState> state = *it;
        waiting.erase(state->task.storagePath);
        queue.erase(it);
        busyTargets.insert(state->task.storagePath);
        ++running;
        lock.unlock();

        Outcome outcome = download(worker, state);
        if (!outcome.success)
            GT_LOGW(TAG, "download of %s failed: %s", state->task.requestURL.c_str(),
                    outcome.message.c_str());
        // The completion is queued before the task counts as finished, so that after waitForIdle() the
        // next scheduler update delivers it.
        if (!cancelled) deliver(state, std::move(outcome));

        lock.lock();
        busyTargets.erase(state->task.storagePath);
        --running;
        // The freed target may make a queued task ready for another worker, and waitForIdle() may
        // now be satisfied.
        changed.notify_all();
    }
}

// Writes to a partial file in the target's directory and renames it only after every check has
// passed, so a failed download leaves an existing target as it was.
Outcome Downloader::Impl::download(Worker& worker, const std::shared_ptr<TaskState>& state) {
    const DownloadTask& task = state->task;
    const bool schemeAllowed = startsWithNoCase(task.requestURL, "https://") ||
                               (options.allowHttp && startsWithNoCase(task.requestURL, "http://"));
    if (!schemeAllowed) return Outcome::refused("only http and https addresses are fetched");
    if (task.storagePath.empty()) return Outcome::refused("no storage path");

    // A fresh name created exclusively (mkostemp: O_CREAT | O_EXCL), so whatever is planted next to the
    // target, a link included, is never followed or overwritten.
    // The process id in the name tells a partial file of a download that died with its program (removed
    // at the next start) from one still being written.
    std::string partPath =
        task.storagePath + PART_SUFFIX + std::to_string(static_cast<long>(::getpid())) + ".XXXXXX";
    // mkostemp writes the chosen name back into `partPath`, so the later steps use the real file
    // name.
    const int fd = ::mkostemp(partPath.data(), O_CLOEXEC);
    if (fd < 0) return Outcome::refused("cannot create a partial file next to " + task.storagePath);
    ::fchmod(fd, 0644);
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(partPath.c_str());
        return Outcome::refused("cannot create " + partPath);
    }

    Outcome outcome = transfer(worker, state, file);
    // The data is flushed to disk before the rename, so that the target name is not given to
    // content still held in buffers.
    bool closed = std::fflush(file) == 0 && ::fsync(fileno(file)) == 0;
    // fclose comes first in the expression so that the file is closed even when flushing failed.
    closed = std::fclose(file) == 0 && closed;
    if (outcome.success && !closed) outcome = Outcome::refused("cannot write " + partPath);
    // Runs on the worker thread, on the complete and closed partial file.
    if (outcome.success && options.acceptBody && !options.acceptBody(partPath))
        outcome = Outcome::refused("the answer is not what was asked for", outcome.httpStatus);
    if (outcome.success && std::rename(partPath.c_str(), task.storagePath.c_str()) != 0)
        outcome = Outcome::refused("cannot move the download to " + task.storagePath);
    if (!outcome.success) std::remove(partPath.c_str());
    return outcome;
}

// Runs one request to its end on this thread. The locals handed to libcurl, `transfer` and
// `errorText`, must outlive the easy handle, which is cleaned up before this returns.
Outcome Downloader::Impl::transfer(Worker& worker, const std::shared_ptr<TaskState>& state, std::FILE* file) {
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!easy || !multi) {
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        return Outcome::refused("cannot start libcurl");
    }
    Transfer transfer{this, state, file};
    char errorText[CURL_ERROR_SIZE] = {};
    const char* protocols = options.allowHttp ? "http,https" : "https";
    curl_easy_setopt(easy, CURLOPT_URL, state->task.requestURL.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols);
    // Redirects get the same limit as the first address: without allowHttp, an https address
    // cannot lead to an http one.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
#else
    const long protocolMask = options.allowHttp ? (CURLPROTO_HTTP | CURLPROTO_HTTPS) : CURLPROTO_HTTPS;
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, protocolMask);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, protocolMask);
    (void)protocols;
#endif
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, options.totalTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytes);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, options.lowSpeedSeconds);
    // Refuses early when the size is announced; onWrite counts the actual bytes for answers that
    // do not state one.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    // A status of 400 or above becomes an error, so an error page is not stored as the file.
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for timeouts, which does not work with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "GlyphTrail/1.0");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::onWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    // libcurl leaves the progress callback off unless this is set to 0.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Impl::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    curl_multi_add_handle(multi, easy);
    {
        // From here the destructor can wake this transfer. If it set the flag just before, the
        // loop condition below sees it.
        std::lock_guard lock(mutex);
        worker.multi = multi;
    }

    bool finished = false;
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    while (!cancelled) {
        int active = 0;
        if (curl_multi_perform(multi, &active) != CURLM_OK) break;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                finished = true;
            }
        }
        if (finished || active == 0 || cancelled) break;
        // Sleeps until there is network activity, for at most 1000 ms; curl_multi_wakeup ends the
        // wait early.
        if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) break;
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    {
        // Cleared under the lock before the handle is freed, so the destructor cannot wake a
        // handle that is gone.
        std::lock_guard lock(mutex);
        worker.multi = nullptr;
    }
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);

    const int httpStatus = static_cast<int>(status);
    const std::string limit = std::to_string(options.maxBytes);
    // The reasons known here are tested before libcurl's result, which after a stop by a callback
    // would give only a general error.
    if (cancelled) return Outcome::refused("cancelled", httpStatus);
    if (transfer.tooLarge) return Outcome::refused("larger than " + limit + " bytes", httpStatus);
    if (transfer.writeFailed) return Outcome::refused("cannot write the download", httpStatus);
    if (!finished) return Outcome::refused("transfer did not finish", httpStatus);
    if (result != CURLE_OK) {
        std::string message = errorText[0] ? errorText : curl_easy_strerror(result);
        if (result == CURLE_FILESIZE_EXCEEDED) message = "larger than " + limit + " bytes";
        return {false, static_cast<int>(result), httpStatus, message};
    }
    // CURLOPT_FAILONERROR lets statuses below 400 through, so a 304, for instance, reaches this
    // point with CURLE_OK and is refused here.
    if (httpStatus < 200 || httpStatus > 299)
        return Outcome::refused("unexpected HTTP status " + std::to_string(httpStatus), httpStatus);
    return {true, 0, httpStatus, ""};
}

size_t Downloader::Impl::onWrite(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (bytes == 0) return 0;
    // Tested before writing, so the file never exceeds the limit: with maxBytes 100 and 90
    // written, a block of 10 passes and one of 20 stops the transfer.
    if (transfer->written + bytes > transfer->impl->options.maxBytes) {
        transfer->tooLarge = true;
        return 0; // any short count makes libcurl abort the transfer
    }
    if (std::fwrite(data, 1, bytes, transfer->file) != bytes) {
        transfer->writeFailed = true;
        return 0;
    }
    transfer->written += bytes;
    return bytes;
}

// Called by libcurl on the worker thread, also when nothing new has arrived; a result other than 0
// aborts the transfer. `total` is 0 while the size is unknown.
int Downloader::Impl::onProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    Impl* impl = transfer->impl;
    if (impl->cancelled) return 1;
    if (total > 0 && static_cast<uint64_t>(total) > impl->options.maxBytes) {
        transfer->tooLarge = true;
        return 1;
    }
    if (now != transfer->lastReported) {
        transfer->lastReported = now;
        transfer->state->received = now;
        transfer->state->expected = total;
        impl->queueProgress(transfer->state);
    }
    return 0;
}

void Downloader::Impl::queueProgress(const std::shared_ptr<TaskState>& state) {
    // At most one progress report per task waits in the queue; it reads the newest numbers when it runs.
    if (state->progressQueued.exchange(true)) return;
    // Captures the shared Delivery rather than `this`, because the function may run after Impl is
    // destroyed.
    scheduler.performFunctionInMainThread([delivery = delivery, state] {
        // Cleared before the numbers are read: progress made after this queues a new report, so
        // the newest values are not lost.
        state->progressQueued = false;
        Downloader* owner = delivery->owner;
        if (!owner || !owner->onTaskProgress) return;
        auto callback = owner->onTaskProgress;
        callback(state->task, state->received.load(), state->expected.load());
    });
}

void Downloader::Impl::deliver(const std::shared_ptr<TaskState>& state, Outcome outcome) {
    scheduler.performFunctionInMainThread([delivery = delivery, state, outcome = std::move(outcome)] {
        // Lowered before the handlers run, so a handler that calls pendingTasks() no longer counts
        // its own task.
        delivery->pending.fetch_sub(1);
        Downloader* owner = delivery->owner;
        if (!owner) return;
        // Copies: a callback may replace the handlers or destroy the downloader.
        if (outcome.success) {
            auto callback = owner->onFileTaskSuccess;
            if (callback) callback(state->task);
        } else {
            auto callback = owner->onTaskError;
            if (callback) callback(state->task, outcome.errorCode, outcome.httpStatus, outcome.message);
        }
    });
}

} // namespace engine
