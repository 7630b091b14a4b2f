#include "engine/scene/TextureCache.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/scene/Renderer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

namespace {
#ifdef __EMSCRIPTEN__
// The page writes an art file as an empty placeholder until it has arrived (apps/web/shell/page.js); a
// batch waits this long for one before it gives up on it (logged as missing).
constexpr auto ARRIVAL_WAIT = std::chrono::seconds(90);

bool isArriving(const std::string& fullPath) {
    std::error_code error;
    return std::filesystem::is_regular_file(fullPath, error) &&
           std::filesystem::file_size(fullPath, error) == 0 && !error;
}
#endif
// Decoding is CPU-bound; more threads than this buy nothing for a handful of sheets.
constexpr unsigned MAX_DECODE_THREADS = 4;
// Bytes a pixel that a backend writes for a texture, whatever the source (see UPLOAD_BYTES_PER_TICK).
constexpr std::size_t BACKEND_BYTES_PER_PIXEL = 4;
// Buffers from this size up get a mapping of their own (see keepLargeBuffersMapped).
[[maybe_unused]] constexpr int LARGE_BUFFER_BYTES = 1 << 20;

std::vector<uint8_t> readWholeFile(const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size <= 0) return {};
    std::vector<uint8_t> data(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(data.data()), size)) return {};
    return data;
}

unsigned decodeThreads(std::size_t jobs) {
    return std::min<unsigned>({MAX_DECODE_THREADS, std::max(1u, std::thread::hardware_concurrency()),
                               static_cast<unsigned>(std::max<std::size_t>(1, jobs))});
}

// Decoded images are large buffers made on worker threads and freed on the main thread once uploaded.
// glibc raises its mmap threshold after each such free, so later images come from the threads' arenas,
// which keep the memory after it is freed (tens of megabytes over a session). A fixed threshold keeps
// every picture-sized buffer in its own mapping, given back when freed. Once per process.
void keepLargeBuffersMapped() {
#if defined(__GLIBC__)
    static const bool once = [] { return mallopt(M_MMAP_THRESHOLD, LARGE_BUFFER_BYTES) == 1; }();
    (void)once;
#endif
}

// Decodes an image as the cache keeps it: white pictures (font pages) by their alpha alone.
Texture::Decoded decodeKept(const std::vector<uint8_t>& data) {
    Texture::Decoded image = Texture::decode(data);
    Texture::keepAlphaOfWhite(image);
    return image;
}

class Stopwatch {
public:
    explicit Stopwatch(double& total) : total_(total), start_(std::chrono::steady_clock::now()) {}
    ~Stopwatch() {
        total_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    double& total_;
    std::chrono::steady_clock::time_point start_;
};
} // namespace

// Images read and decoded by worker threads; the main thread adopts them once every worker is done.
struct TextureCache::Batch {
    struct Job {
        std::string path;
        std::string fullPath;
        Texture::Decoded image;
        RefPtr<Texture> texture; // made from `image` on the main thread, going up in bands
    };
    std::vector<Job> jobs;
    std::function<void()> done;
    std::vector<std::thread> workers;
    std::atomic<std::size_t> next{0};
    std::atomic<unsigned> workersDone{0};
    std::size_t adopted = 0;  // jobs already in the cache
    bool seenByATick = false; // the browser build starts on a batch from the tick after it was asked for
    std::chrono::steady_clock::time_point waitingSince{}; // the browser build: since when a file is awaited

    // The browser build: whether the next job's file is still on its way (and not for too long).
    bool awaitsFile() {
#ifdef __EMSCRIPTEN__
        if (adopted >= jobs.size() || !isArriving(jobs[adopted].fullPath)) {
            waitingSince = {};
            return false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (waitingSince == std::chrono::steady_clock::time_point{}) waitingSince = now;
        return now - waitingSince < ARRIVAL_WAIT;
#else
        return false;
#endif
    }
    // The browser build: whether any job not yet in the cache still waits for its file. Asked of the
    // files themselves, not of the last tick's look: between two arrivals the next job's file is in,
    // while a later one's is still on its way.
    bool awaitsAnyFile() const {
#ifdef __EMSCRIPTEN__
        if (!seenByATick) return false;
        const auto now = std::chrono::steady_clock::now();
        if (waitingSince != std::chrono::steady_clock::time_point{} && now - waitingSince >= ARRIVAL_WAIT)
            return false; // given up on: read as missing
        for (std::size_t i = adopted; i < jobs.size(); ++i)
            if (isArriving(jobs[i].fullPath)) return true;
#endif
        return false;
    }

    void work() {
        for (std::size_t i = next++; i < jobs.size(); i = next++)
            jobs[i].image = decodeKept(readWholeFile(jobs[i].fullPath));
    }
    void start(unsigned threads) {
#ifdef __EMSCRIPTEN__
        // The browser build has no threads: each job is decoded on the main thread as it joins the cache
        // (adoptDecoded), a few a tick, so the frame that asked for the batch is not held up by it.
        (void)threads;
        return;
#endif
        for (unsigned t = 0; t < threads; ++t)
            workers.emplace_back([this] {
                work();
                ++workersDone;
            });
    }
    bool finished() {
#ifdef __EMSCRIPTEN__
        // As with threads, nothing is ready in the tick that asked (that frame draws without it).
        return std::exchange(seenByATick, true);
#endif
        return workersDone == workers.size();
    }
    void join() {
        for (std::thread& worker : workers)
            if (worker.joinable()) worker.join();
    }
    bool has(const std::string& path) const {
        return std::any_of(jobs.begin() + static_cast<std::ptrdiff_t>(adopted), jobs.end(),
                           [&](const Job& job) { return job.path == path; });
    }
};

TextureCache::TextureCache() {
    keepLargeBuffersMapped();
}

FileUtils* TextureCache::fileLookup() const {
    return context_ ? context_->fileUtils() : nullptr;
}

TextureCache::~TextureCache() {
    for (auto& batch : batches_)
        batch->join();
}

void TextureCache::adopt(const std::string& path, Texture::Decoded& image) {
    if (!image.error.empty()) {
        GT_LOGE("Texture", "'%s': %s", path.c_str(), image.error.c_str());
        return;
    }
    if (getTextureForKey(path)) return;
    if (Texture* texture = Texture::createWithPixels(image.width, image.height, std::move(image.rgba), path,
                                                     image.channels)) {
        textures_[path] = texture;
        texture->setSceneContext(context_);
        // Created in the installed renderer now, which frees the decoded copy it no longer needs.
        if (Renderer* renderer = context_ ? context_->renderer() : nullptr) texture->upload(*renderer);
    }
}

bool TextureCache::isPending(const std::string& path) const {
    return std::any_of(batches_.begin(), batches_.end(), [&](const auto& batch) { return batch->has(path); });
}

Texture* TextureCache::addImage(const std::string& path) {
    if (Texture* cached = getTextureForKey(path)) return cached;
    if (isPending(path)) {
        {
            Stopwatch watch(mainThreadDecodeSeconds_);
            adoptDecoded(true);
        }
        if (Texture* adopted = getTextureForKey(path)) return adopted;
        return nullptr; // its failure was logged on adoption
    }
    FileUtils* files = fileLookup();
    if (!files || path.empty()) {
        GT_LOGE("TextureCache", "cannot load image '%s'", path.c_str());
        return nullptr;
    }
    const std::string fullPath = files->fullPathForFilename(path);
    if (fullPath.empty()) {
        GT_LOGE("TextureCache", "image not found: '%s'", path.c_str());
        return nullptr;
    }
    Texture::Decoded image;
    {
        Stopwatch watch(mainThreadDecodeSeconds_);
        image = decodeKept(files->getDataFromFile(fullPath));
    }
    adopt(path, image); // logs a failure
    return getTextureForKey(path);
}

std::size_t TextureCache::addImages(const std::vector<std::string>& paths) {
    FileUtils* files = fileLookup();
    if (!files) return 0;
    // Look-ups and log lines stay on this thread; workers only read files and decode.
    Batch batch;
    for (const std::string& path : paths) {
        if (path.empty() || getTextureForKey(path) || isPending(path) || batch.has(path)) continue;
        std::string fullPath = files->fullPathForFilename(path);
        if (fullPath.empty()) {
            GT_LOGE("TextureCache", "image not found: '%s'", path.c_str());
            continue;
        }
        batch.jobs.push_back({path, std::move(fullPath), {}, {}});
    }
    {
        Stopwatch watch(mainThreadDecodeSeconds_);
        batch.start(decodeThreads(batch.jobs.size()) - 1);
        batch.work();
        batch.join();
    }
    for (Batch::Job& job : batch.jobs)
        adopt(job.path, job.image);
    // Images that another batch is still decoding count once they are in.
    if (std::any_of(paths.begin(), paths.end(), [&](const std::string& path) { return isPending(path); })) {
        Stopwatch watch(mainThreadDecodeSeconds_);
        adoptDecoded(true);
    }
    return static_cast<std::size_t>(std::count_if(
        paths.begin(), paths.end(), [&](const std::string& path) { return getTextureForKey(path); }));
}

void TextureCache::addImagesAsync(const std::vector<std::string>& paths, std::function<void()> done) {
    FileUtils* files = fileLookup();
    Scheduler* scheduler = context_ ? context_->scheduler() : nullptr;
    if (!files || !scheduler) return;
    auto batch = std::make_unique<Batch>();
    for (const std::string& path : paths) {
        if (path.empty() || getTextureForKey(path) || isPending(path) || batch->has(path)) continue;
        std::string fullPath = files->fullPathForFilename(path);
        if (fullPath.empty()) {
            GT_LOGE("TextureCache", "image not found: '%s'", path.c_str());
            continue;
        }
        batch->jobs.push_back({path, std::move(fullPath), {}, {}});
    }
    batch->done = std::move(done);
    if (batch->jobs.empty()) {
        // Nothing to wait for: still called back from a tick, as the caller expects.
        if (batch->done) scheduler->performFunctionInMainThread(std::move(batch->done));
        return;
    }
    batch->start(decodeThreads(batch->jobs.size()));
    batches_.push_back(std::move(batch));
}

bool TextureCache::isAwaitingFiles() const {
    return std::any_of(batches_.begin(), batches_.end(),
                       [](const std::unique_ptr<Batch>& batch) { return batch->awaitsAnyFile(); });
}

void TextureCache::adoptDecoded(bool wait) {
    Renderer* renderer = context_ ? context_->renderer() : nullptr;
    std::size_t bytes = 0;
    // Taken out first: a `done` callback may start another batch.
    std::vector<std::unique_ptr<Batch>> complete;
    for (auto it = batches_.begin(); it != batches_.end();) {
        Batch& batch = **it;
        if (!wait && !batch.finished()) {
            ++it;
            continue;
        }
        batch.join();
        while (batch.adopted < batch.jobs.size() && (wait || bytes < UPLOAD_BYTES_PER_TICK) &&
               !batch.awaitsFile()) {
            Batch::Job& job = batch.jobs[batch.adopted];
            if (!job.texture) {
#ifdef __EMSCRIPTEN__
                job.image = decodeKept(readWholeFile(job.fullPath)); // no worker threads there
#endif
                if (!job.image.error.empty() || getTextureForKey(job.path)) {
                    adopt(job.path, job.image); // logs a failure
                    ++batch.adopted;
                    continue;
                }
                job.texture =
                    Texture::createWithPixels(job.image.width, job.image.height, std::move(job.image.rgba),
                                              job.path, job.image.channels);
                if (job.texture) job.texture->setSceneContext(context_);
                if (!job.texture) { // logged
                    ++batch.adopted;
                    continue;
                }
            }
            Texture& texture = *job.texture;
            const std::size_t rowBytes =
                static_cast<std::size_t>(texture.getPixelsWide()) * BACKEND_BYTES_PER_PIXEL;
            bool inBackend = true;
            if (renderer && wait) {
                texture.upload(*renderer);
            } else if (renderer && !texture.isFillingInBands() &&
                       rowBytes * static_cast<std::size_t>(texture.getPixelsHigh()) > UPLOAD_BYTES_PER_TICK) {
                // Making a large texture costs about a band of its own (its memory is allocated and
                // cleared): it takes a tick alone, and the bands follow.
                if (bytes > 0) break;
                inBackend = texture.uploadRows(*renderer, 0);
                bytes = UPLOAD_BYTES_PER_TICK;
            } else if (renderer) {
                const std::size_t left = UPLOAD_BYTES_PER_TICK - bytes;
                const int rows =
                    static_cast<int>(std::max<std::size_t>(1, left / std::max<std::size_t>(1, rowBytes)));
                inBackend = texture.uploadRows(*renderer, rows);
                bytes += std::min<std::size_t>(rows, texture.getPixelsHigh()) * rowBytes;
            }
            if (!inBackend) break; // the rest of it in the next ticks
            textures_[job.path] = job.texture;
            job.texture = nullptr;
            ++batch.adopted;
        }
        if (batch.adopted < batch.jobs.size()) break; // the rest in the next ticks
        complete.push_back(std::move(*it));
        it = batches_.erase(it);
    }
    for (auto& batch : complete)
        if (batch->done) batch->done();
}

void TextureCache::finishDecodingForTest() {
    for (auto& batch : batches_)
        batch->join();
}

Texture* TextureCache::getTextureForKey(const std::string& path) const {
    const auto it = textures_.find(path);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& path) {
    textures_.erase(path);
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

std::size_t TextureCache::getTotalBytes() const {
    std::size_t total = 0;
    for (const auto& [path, texture] : textures_)
        total += texture->getByteSize();
    return total;
}

} // namespace engine
