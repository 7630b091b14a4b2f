// An LD_PRELOAD library that makes file-system calls fail the way a failing disk does, for the files
// whose name starts with GT_FAULT_NAME (the settings file and its temp files, say). Each fault is an
// environment variable holding an errno name, optionally ":N" for "only the first N times":
//   GT_FAULT_OPEN_READ   open() for reading fails (EACCES: a file the player may not read)
//   GT_FAULT_READ        read() fails (EIO)
//   GT_FAULT_CREATE      open() with O_CREAT fails (EROFS, ENOSPC)
//   GT_FAULT_WRITE       write() fails (ENOSPC)
//   GT_FAULT_RENAME      rename() onto a matching name fails (EIO)
//   GT_FAULT_DIRSYNC     fsync() of any folder fails (EIO)
// GT_FAULT_KILL_AT_RENAME=N kills the process (SIGKILL) as it makes its Nth rename of any name, before
// the rename happens: a crash at each step of a publish.
// With GT_FAULT_ARM set to a path, faults strike only while a file exists there (a test arms them at
// the moment it wants). Everything else passes through to the C library.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template <typename Fn> Fn next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

struct Fault {
    int error = 0;   // 0: no fault
    long times = -1; // -1: every time

    static Fault fromEnvironment(const char* variable) {
        Fault fault;
        const char* text = std::getenv(variable);
        if (!text) return fault;
        static const struct {
            const char* name;
            int value;
        } names[] = {{"EIO", EIO}, {"EACCES", EACCES}, {"ENOSPC", ENOSPC}, {"EROFS", EROFS}};
        for (const auto& entry : names)
            if (std::strncmp(text, entry.name, std::strlen(entry.name)) == 0) fault.error = entry.value;
        if (const char* colon = std::strchr(text, ':')) fault.times = std::strtol(colon + 1, nullptr, 10);
        return fault;
    }
    // True (errno set) when this call is to fail.
    bool strike() {
        static std::mutex mutex;
        static const char* const arm = std::getenv("GT_FAULT_ARM");
        std::lock_guard lock(mutex);
        if (error == 0 || times == 0) return false;
        if (arm && ::access(arm, F_OK) != 0) return false;
        if (times > 0) --times;
        errno = error;
        return true;
    }
};

struct Faults {
    using OpenFn = int (*)(const char*, int, ...);
    using OpenatFn = int (*)(int, const char*, int, ...);
    using ReadFn = ssize_t (*)(int, void*, size_t);
    using WriteFn = ssize_t (*)(int, const void*, size_t);
    using RenameFn = int (*)(const char*, const char*);
    using RenameatFn = int (*)(int, const char*, int, const char*);
    using Renameat2Fn = int (*)(int, const char*, int, const char*, unsigned);
    using SyncFn = int (*)(int);

    OpenFn realOpen = next<OpenFn>("open");
    OpenFn realOpen64 = next<OpenFn>("open64");
    OpenatFn realOpenat = next<OpenatFn>("openat");
    ReadFn realRead = next<ReadFn>("read");
    WriteFn realWrite = next<WriteFn>("write");
    RenameFn realRename = next<RenameFn>("rename");
    RenameatFn realRenameat = next<RenameatFn>("renameat");
    Renameat2Fn realRenameat2 = next<Renameat2Fn>("renameat2");
    SyncFn realFsync = next<SyncFn>("fsync");

    std::string prefix = std::getenv("GT_FAULT_NAME") ? std::getenv("GT_FAULT_NAME") : "";
    Fault openRead = Fault::fromEnvironment("GT_FAULT_OPEN_READ");
    Fault read = Fault::fromEnvironment("GT_FAULT_READ");
    Fault create = Fault::fromEnvironment("GT_FAULT_CREATE");
    Fault write = Fault::fromEnvironment("GT_FAULT_WRITE");
    Fault rename = Fault::fromEnvironment("GT_FAULT_RENAME");
    Fault dirSync = Fault::fromEnvironment("GT_FAULT_DIRSYNC");
    long killAtRename =
        std::getenv("GT_FAULT_KILL_AT_RENAME") ? std::atol(std::getenv("GT_FAULT_KILL_AT_RENAME")) : 0;
    std::atomic<long> renames{0};

    // Counts a rename, and ends the process at the chosen one.
    void beforeRename() {
        if (killAtRename > 0 && ++renames == killAtRename) ::raise(SIGKILL);
    }

    bool matches(const char* path) const {
        if (prefix.empty() || !path) return false;
        const char* slash = std::strrchr(path, '/');
        const char* name = slash ? slash + 1 : path;
        return std::strncmp(name, prefix.c_str(), prefix.size()) == 0;
    }
    bool matchesFd(int fd) const {
        if (prefix.empty()) return false;
        char link[64], target[PATH_MAX];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, target, sizeof target - 1);
        if (n <= 0) return false;
        target[n] = '\0';
        return matches(target);
    }
    // True (errno set) when an open of `path` with `flags` is to fail.
    bool failOpen(const char* path, int flags) {
        if (!matches(path)) return false;
        if (flags & O_CREAT) return create.strike();
        if ((flags & O_ACCMODE) == O_RDONLY) return openRead.strike();
        return false;
    }
};

Faults& faults() {
    static Faults instance;
    return instance;
}

mode_t modeOf(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    Faults& f = faults();
    if (f.failOpen(path, flags)) return -1;
    return f.realOpen(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    Faults& f = faults();
    if (f.failOpen(path, flags)) return -1;
    return f.realOpen64(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    Faults& f = faults();
    if (f.failOpen(path, flags)) return -1;
    return f.realOpenat(dir, path, flags, mode);
}

ssize_t read(int fd, void* data, size_t size) {
    Faults& f = faults();
    if (f.read.error != 0 && f.matchesFd(fd) && f.read.strike()) return -1;
    return f.realRead(fd, data, size);
}

ssize_t write(int fd, const void* data, size_t size) {
    Faults& f = faults();
    if (f.write.error != 0 && f.matchesFd(fd) && f.write.strike()) return -1;
    return f.realWrite(fd, data, size);
}

int rename(const char* from, const char* to) {
    Faults& f = faults();
    f.beforeRename();
    if (f.matches(to) && f.rename.strike()) return -1;
    return f.realRename(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    Faults& f = faults();
    f.beforeRename();
    if (f.matches(to) && f.rename.strike()) return -1;
    return f.realRenameat(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    Faults& f = faults();
    f.beforeRename();
    if (f.matches(to) && f.rename.strike()) return -1;
    return f.realRenameat2(fromDir, from, toDir, to, flags);
}

int fsync(int fd) {
    Faults& f = faults();
    struct stat info {};
    if (f.dirSync.error != 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && f.dirSync.strike())
        return -1;
    return f.realFsync(fd);
}

} // extern "C"
