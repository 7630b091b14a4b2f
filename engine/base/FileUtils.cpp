#include "engine/base/FileUtils.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace engine {

namespace {

const char* const TAG = "FileUtils";

std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

bool isAbsolute(const std::string& name) {
    return !name.empty() && name.front() == '/';
}

// True when a relative name has a ".." component ("../x", "a/../../x", "..").
bool climbsUp(const std::string& name) {
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Reads straight into `out` (a string or a byte vector): the size the file has when it is opened in one
// read, then whatever it grew by (or all of it, block by block, when it has no size: a pipe, a device).
// One open, one fstat and a read or two: every picture, sheet and level load pays for this, and a read
// through another container would copy it all a second time.
template <class Bytes> bool readWholeFile(const std::string& fullPath, Bytes& out) {
    const int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    Bytes data;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        static_cast<std::uintmax_t>(info.st_size) <= data.max_size())
        data.resize(static_cast<std::size_t>(info.st_size));
    const std::size_t sized = data.size();
    std::size_t filled = 0;
    char block[64 * 1024];
    bool ok = true;
    for (;;) {
        // Into the bytes sized above while there is room, then through the block.
        const bool direct = filled < data.size();
        char* into = direct ? reinterpret_cast<char*>(data.data()) + filled : block;
        const std::size_t room = direct ? data.size() - filled : sizeof(block);
        const ssize_t got = ::read(fd, into, room);
        if (got < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (got == 0) break;
        if (direct)
            filled += static_cast<std::size_t>(got);
        else
            data.insert(data.end(), block, block + got);
    }
    ::close(fd);
    if (!ok) return false;
    if (filled < sized) data.resize(filled); // it shrank while it was read
    out = std::move(data);
    return true;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Makes a rename inside `dir` durable; false (errno set) when the folder could not be synced.
bool syncDirectory(const std::string& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return synced;
}

} // namespace

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const auto& path : paths)
        addSearchPath(path);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string normalized = withTrailingSlash(path);
    if (std::find(searchPaths_.begin(), searchPaths_.end(), normalized) != searchPaths_.end()) return;
    if (front)
        searchPaths_.insert(searchPaths_.begin(), normalized);
    else
        searchPaths_.push_back(normalized);
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& order) {
    resolutionOrder_.clear();
    for (const auto& dir : order)
        if (!dir.empty()) resolutionOrder_.push_back(withTrailingSlash(dir));
}

std::vector<std::string> FileUtils::candidateDirectories() const {
    std::vector<std::string> roots = searchPaths_;
    if (roots.empty()) roots.push_back("");
    std::vector<std::string> dirs;
    dirs.reserve(roots.size() * (resolutionOrder_.size() + 1));
    for (const auto& root : roots) {
        for (const auto& resolution : resolutionOrder_)
            dirs.push_back(root + resolution);
        dirs.push_back(root);
    }
    return dirs;
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return "";
    if (isAbsolute(filename)) return isRegularFile(filename) ? filename : "";
    if (climbsUp(filename)) return "";
    for (const auto& dir : candidateDirectories()) {
        std::string candidate = dir + filename;
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& filename) const {
    return !fullPathForFilename(filename).empty();
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    std::string fullPath = fullPathForFilename(filename);
    std::string data;
    if (fullPath.empty()) {
        GT_LOGW(TAG, "file not found: %s", filename.c_str());
        return data;
    }
    if (!readWholeFile(fullPath, data)) GT_LOGW(TAG, "cannot read %s", fullPath.c_str());
    return data;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& filename) const {
    std::string fullPath = fullPathForFilename(filename);
    std::vector<uint8_t> data;
    if (fullPath.empty()) {
        GT_LOGW(TAG, "file not found: %s", filename.c_str());
        return data;
    }
    if (!readWholeFile(fullPath, data)) GT_LOGW(TAG, "cannot read %s", fullPath.c_str());
    return data;
}

std::string FileUtils::makeTempPath(const std::string& fullPath) {
    // Process id plus a per-process counter: two writers (two programs, or two threads) never share a
    // temp file, so neither can truncate or rename the other's half-written bytes. The counter is the
    // process's on purpose: the pid only tells processes apart, so within one the number must differ for
    // every writer (the settings writer calls this without a FileUtils, two engines have two), and a
    // counter per object would hand two writers the same name, failing the exclusive create.
    static std::atomic<unsigned> counter{0};
    return fullPath + TEMP_SUFFIX + std::to_string(static_cast<long>(::getpid())) + "." +
           std::to_string(counter.fetch_add(1, std::memory_order_relaxed));
}

bool FileUtils::setAsideObstacle(const std::string& fullPath) {
    struct stat info {};
    if (::lstat(fullPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    std::string aside = fullPath + ".blocked";
    for (int n = 1; ::lstat(aside.c_str(), &info) == 0 && n <= 100; ++n)
        aside = fullPath + ".blocked." + std::to_string(n);
    if (::rename(fullPath.c_str(), aside.c_str()) != 0) {
        GT_LOGW(TAG, "directory %s is in the way and cannot be moved: %s", fullPath.c_str(),
                std::strerror(errno));
        return false;
    }
    GT_LOGW(TAG, "directory %s was in the way of a save; moved to %s", fullPath.c_str(), aside.c_str());
    return true;
}

bool FileUtils::replaceFileAtomically(const std::string& fullPath, const char* data, std::size_t size,
                                      bool setAsideDirectory, bool sync, std::string* error) {
    // The caller that asks for the reason logs it itself (once per run of failures); others get a line.
    const auto fail = [error](const std::string& reason) {
        if (error)
            *error = reason;
        else
            GT_LOGW(TAG, "%s", reason.c_str());
        return false;
    };
    if (fullPath.empty()) return fail("cannot write a file without a name");
    // A fresh name, created exclusively: never an existing file or a planted link.
    const std::string tempPath = makeTempPath(fullPath);
    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot write " + tempPath + ": " + std::strerror(errno));
    bool ok = writeAll(fd, data, size) && (!sync || ::fsync(fd) == 0);
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(tempPath.c_str(), fullPath.c_str()) != 0) {
        savedErrno = errno;
        // A directory where the file belongs would block every save for ever: set it aside and retry.
        if (setAsideDirectory && setAsideObstacle(fullPath) &&
            ::rename(tempPath.c_str(), fullPath.c_str()) == 0)
            savedErrno = 0;
        else
            ok = false;
    }
    if (!ok) {
        ::unlink(tempPath.c_str());
        return fail("cannot write " + fullPath + ": " + std::strerror(savedErrno));
    }
    // The new bytes are in place, but until the folder is synced the rename may not survive a crash.
    if (sync && !syncDirectory(fs::path(fullPath).parent_path().string()))
        return fail("cannot sync the folder of " + fullPath + " (" + std::strerror(errno) +
                    "); the save may not survive a crash");
    return true;
}

void FileUtils::removeStaleTempFiles(const std::string& fullPath, const char* suffix, bool untaggedAreStale) {
    const fs::path target(fullPath);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string prefix = target.filename().string() + suffix;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // "<name><suffix><pid>.<rest>": left by a writer that died mid-write, unless that process still
        // runs. Without a pid: a file of an earlier version (stale only when the caller says so).
        const char* rest = name.c_str() + prefix.size();
        char* afterPid = nullptr;
        const long pid = std::strtol(rest, &afterPid, 10);
        const bool tagged = afterPid != rest && *afterPid == '.' && rest[0] >= '0' && rest[0] <= '9';
        if (tagged && pid <= 0) continue;
        if (!tagged && !untaggedAreStale) continue;
#ifndef __EMSCRIPTEN__
        if (tagged && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)) continue;
#endif
        std::error_code typeError;
        if (it->is_regular_file(typeError)) ::unlink(it->path().c_str());
    }
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
    return replaceFileAtomically(fullPath, data.data(), data.size(), false, syncWrites_);
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const {
    return replaceFileAtomically(fullPath, reinterpret_cast<const char*>(data.data()), data.size(), false,
                                 syncWrites_);
}

void FileUtils::setWritablePath(const std::string& path) {
    writablePath_ = withTrailingSlash(path);
    if (!writablePath_.empty() && !createDirectory(writablePath_))
        GT_LOGW(TAG, "cannot create the writable directory %s", writablePath_.c_str());
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    if (path.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    if (isAbsolute(path) || climbsUp(path)) return false;
    for (const auto& dir : candidateDirectories())
        if (fs::is_directory(dir + path, ec)) return true;
    return false;
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

bool FileUtils::removeFile(const std::string& path) const {
    std::error_code ec;
    if (path.empty() || fs::is_directory(path, ec)) return false;
    return fs::remove(path, ec);
}

bool FileUtils::removeDirectory(const std::string& path) const {
    std::error_code ec;
    if (path.empty() || !fs::is_directory(path, ec)) return false;
    fs::remove_all(path, ec);
    return !ec;
}

std::vector<std::string> FileUtils::listFiles(const std::string& directory) const {
    std::vector<std::string> entries;
    std::error_code ec;
    const std::string dir = withTrailingSlash(directory);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = dir + it->path().filename().string();
        std::error_code typeError;
        if (it->is_directory(typeError)) entry += '/';
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace engine
