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
    std::string path = directory;
    if (!path.empty() && path.back() != '/') path += '/';
    path += LOCK_FILE;
    // Never through a planted link; closed in child processes so they cannot keep the lock alive.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        return Result::Failed;
    }
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int savedErrno = errno;
        ::close(fd);
        if (savedErrno == EWOULDBLOCK) return Result::Busy;
        if (error) *error = path + ": " + std::strerror(savedErrno);
        return Result::Failed;
    }
    fd_ = fd;
    return Result::Acquired;
#endif
}

void DataDirLock::release() {
#ifndef __EMSCRIPTEN__
    if (fd_ >= 0) ::close(fd_);
#endif
    fd_ = -1;
}

} // namespace engine
