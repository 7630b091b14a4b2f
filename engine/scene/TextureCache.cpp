#include "engine/scene/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/runtime/Engine.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

namespace engine {

Texture* TextureCache::addImage(const std::string& path) {
    if (Texture* cached = getTextureForKey(path)) return cached;
    Engine* engine = Engine::current();
    if (!engine || path.empty()) {
        GT_LOGE("TextureCache", "cannot load image '%s'", path.c_str());
        return nullptr;
    }
    const std::string fullPath = engine->fileUtils().fullPathForFilename(path);
    if (fullPath.empty()) {
        GT_LOGE("TextureCache", "image not found: '%s'", path.c_str());
        return nullptr;
    }
    const std::vector<uint8_t> data = engine->fileUtils().getDataFromFile(fullPath);
    Texture* texture = Texture::createWithFileData(data, path);
    if (!texture) return nullptr; // logged by the decoder
    textures_[path] = texture;
    return texture;
}

namespace {
// Decoding is CPU-bound; more threads than this buy nothing for a handful of sheets.
constexpr unsigned MAX_DECODE_THREADS = 4;

std::vector<uint8_t> readWholeFile(const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size <= 0) return {};
    std::vector<uint8_t> data(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(data.data()), size)) return {};
    return data;
}
} // namespace

std::size_t TextureCache::addImages(const std::vector<std::string>& paths) {
    Engine* engine = Engine::current();
    if (!engine) return 0;
    // Look-ups and log lines stay on this thread; workers only read files and decode.
    struct Job {
        std::string path;
        std::string fullPath;
        Texture::Decoded image;
    };
    std::vector<Job> jobs;
    for (const std::string& path : paths) {
        if (path.empty() || getTextureForKey(path) ||
            std::any_of(jobs.begin(), jobs.end(), [&](const Job& job) { return job.path == path; }))
            continue;
        std::string fullPath = engine->fileUtils().fullPathForFilename(path);
        if (fullPath.empty()) {
            GT_LOGE("TextureCache", "image not found: '%s'", path.c_str());
            continue;
        }
        jobs.push_back({path, std::move(fullPath), {}});
    }
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++)
            jobs[i].image = Texture::decode(readWholeFile(jobs[i].fullPath));
    };
    const unsigned threads =
        std::min<unsigned>({MAX_DECODE_THREADS, std::max(1u, std::thread::hardware_concurrency()),
                            static_cast<unsigned>(jobs.size())});
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();

    for (Job& job : jobs) {
        if (!job.image.error.empty()) {
            GT_LOGE("Texture", "'%s': %s", job.path.c_str(), job.image.error.c_str());
            continue;
        }
        if (Texture* texture = Texture::createWithPixels(job.image.width, job.image.height,
                                                         std::move(job.image.rgba), job.path))
            textures_[job.path] = texture;
    }
    return static_cast<std::size_t>(std::count_if(
        paths.begin(), paths.end(), [&](const std::string& path) { return getTextureForKey(path); }));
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
