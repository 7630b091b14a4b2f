#include "engine/runtime/DataDirLock.h"

#include <cerrno>
#include <cstring>
#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace engine {

DataDirLock::~DataDirLock() {
    release();
}

DataDirLock::Result DataDirLock::acquire(const std::string& directory, std::string* error) {
#ifdef __EMSCRIPTEN__
    (void)directory;
    (void)error;
    return Result::Acquired;
#else
    if (fd_ >= 0) return Result::Acquired;
    // The folder itself first: it cannot be unlinked from under the holder the way a lock file can.
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        if (error) *error = directory + ": " + std::strerror(errno);
        return Result::Failed;
    }
    const Result dirResult = lockExclusively(dirFd, directory, error);
    if (dirResult != Result::Acquired) return dirResult;
    std::string path = directory;
    if (!path.empty() && path.back() != '/') path += '/';
    path += LOCK_FILE;
    // Never through a planted link; closed in child processes so they cannot keep the lock alive.
    // The lock file too, as earlier versions lock only that.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        ::close(dirFd);
        return Result::Failed;
    }
    const Result fileResult = lockExclusively(fd, path, error);
    if (fileResult != Result::Acquired) {
        ::close(dirFd);
        return fileResult;
    }
    dirFd_ = dirFd;
    fd_ = fd;
    return Result::Acquired;
#endif
}

DataDirLock::Result DataDirLock::lockExclusively(int fd, const std::string& path, std::string* error) {
#ifdef __EMSCRIPTEN__
    (void)fd;
    (void)path;
    (void)error;
    return Result::Acquired;
#else
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) return Result::Acquired;
    const int savedErrno = errno;
    ::close(fd);
    if (savedErrno == EWOULDBLOCK) return Result::Busy;
    if (error) *error = path + ": " + std::strerror(savedErrno);
    return Result::Failed;
#endif
}

void DataDirLock::release() {
#ifndef __EMSCRIPTEN__
    if (fd_ >= 0) ::close(fd_);
    if (dirFd_ >= 0) ::close(dirFd_);
#endif
    fd_ = -1;
    dirFd_ = -1;
}

} // namespace engine
