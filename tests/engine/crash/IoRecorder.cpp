// An LD_PRELOAD library that records the file-system calls a process makes inside one folder, for the
// crash-state explorer: every write (with its bytes and offset), fsync and fdatasync of a file or of the
// folder, and rename. Files are named by inode, so a file keeps its identity across a rename.
//
// Environment: GT_IO_TRACE (the trace file to append to), GT_IO_DIR (the folder to watch; calls on
// other paths pass through unrecorded). GT_IO_DROP_FILE_SYNC=1 turns fsync/fdatasync of regular files
// into no-ops that are not recorded either: the explorer's own check that it sees a missing fsync.
//
// Trace lines: "write INODE OFFSET HEXBYTES", "sync INODE", "syncdir", "rename INODE FROM TO" (FROM and
// TO are names inside the folder), "name INODE NAME" (the name a file had when first seen).
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using WriteFn = ssize_t (*)(int, const void*, size_t);
using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);
using SyncFn = int (*)(int);
using RenameFn = int (*)(const char*, const char*);
using RenameatFn = int (*)(int, const char*, int, const char*);

template <typename Fn> Fn next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

struct Recorder {
    WriteFn realWrite = next<WriteFn>("write");
    PwriteFn realPwrite = next<PwriteFn>("pwrite");
    SyncFn realFsync = next<SyncFn>("fsync");
    SyncFn realFdatasync = next<SyncFn>("fdatasync");
    RenameFn realRename = next<RenameFn>("rename");
    RenameatFn realRenameat = next<RenameatFn>("renameat");
    int traceFd = -1;
    std::string dir;
    bool dropFileSync = false;
    std::set<ino_t> named;
    bool busy = false; // the recorder's own calls are not recorded

    Recorder() {
        const char* trace = std::getenv("GT_IO_TRACE");
        const char* watched = std::getenv("GT_IO_DIR");
        if (!trace || !watched) return;
        char resolved[PATH_MAX];
        if (!realpath(watched, resolved)) return;
        dir = resolved;
        traceFd = ::open(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        const char* drop = std::getenv("GT_IO_DROP_FILE_SYNC");
        dropFileSync = drop && std::strcmp(drop, "1") == 0;
    }

    void emit(const std::string& line) {
        std::string text = line + "\n";
        const char* p = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            ssize_t n = realWrite(traceFd, p, left);
            if (n <= 0) return;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }

    // The name inside the watched folder of an open file, or "" when it lies elsewhere.
    std::string nameOf(int fd) {
        char link[64], target[PATH_MAX];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t n = readlink(link, target, sizeof target - 1);
        if (n <= 0) return "";
        target[n] = '\0';
        std::string path = target;
        if (path == dir) return ".";
        if (path.size() <= dir.size() + 1 || path.compare(0, dir.size(), dir) != 0 || path[dir.size()] != '/')
            return "";
        std::string name = path.substr(dir.size() + 1);
        return name.find('/') == std::string::npos ? name : "";
    }
    // A path given to rename, as a name inside the watched folder, or "".
    std::string nameOfPath(const char* path) {
        std::string p = path;
        auto slash = p.rfind('/');
        std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
        char resolved[PATH_MAX];
        if (!realpath(parent.c_str(), resolved) || dir != resolved) return "";
        return slash == std::string::npos ? p : p.substr(slash + 1);
    }

    bool active() const { return traceFd >= 0 && !busy; }

    void recordWrite(int fd, const void* data, ssize_t written, off_t offset) {
        if (!active() || written <= 0) return;
        busy = true;
        std::string name = nameOf(fd);
        struct stat st {};
        if (!name.empty() && name != "." && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            nameFirst(st.st_ino, name);
            std::string line = "write " + std::to_string(st.st_ino) + " " + std::to_string(offset) + " ";
            static const char* hex = "0123456789abcdef";
            const auto* bytes = static_cast<const unsigned char*>(data);
            for (ssize_t i = 0; i < written; ++i) {
                line += hex[bytes[i] >> 4];
                line += hex[bytes[i] & 15];
            }
            emit(line);
        }
        busy = false;
    }
    void nameFirst(ino_t inode, const std::string& name) {
        if (named.insert(inode).second) emit("name " + std::to_string(inode) + " " + name);
    }
    // True when the sync should be skipped (dropped on purpose).
    bool recordSync(int fd) {
        if (!active()) return false;
        busy = true;
        bool drop = false;
        std::string name = nameOf(fd);
        struct stat st {};
        if (!name.empty() && ::fstat(fd, &st) == 0) {
            if (S_ISDIR(st.st_mode)) {
                emit("syncdir");
            } else if (dropFileSync) {
                drop = true;
            } else {
                nameFirst(st.st_ino, name);
                emit("sync " + std::to_string(st.st_ino));
            }
        }
        busy = false;
        return drop;
    }
    // Called before the rename, while FROM still names the file.
    std::string renameLine(const char* from, const char* to) {
        if (!active()) return "";
        busy = true;
        std::string line;
        std::string f = nameOfPath(from), t = nameOfPath(to);
        struct stat st {};
        if (!f.empty() && !t.empty() && ::stat(from, &st) == 0 && S_ISREG(st.st_mode)) {
            nameFirst(st.st_ino, f);
            line = "rename " + std::to_string(st.st_ino) + " " + f + " " + t;
        }
        busy = false;
        return line;
    }
};

Recorder& recorder() {
    static Recorder instance;
    return instance;
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
    Recorder& r = recorder();
    off_t offset = r.active() ? ::lseek(fd, 0, SEEK_CUR) : 0;
    ssize_t n = r.realWrite(fd, data, size);
    if (offset >= 0) r.recordWrite(fd, data, n, offset);
    return n;
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    Recorder& r = recorder();
    ssize_t n = r.realPwrite(fd, data, size, offset);
    r.recordWrite(fd, data, n, offset);
    return n;
}

int fsync(int fd) {
    Recorder& r = recorder();
    if (r.recordSync(fd)) return 0;
    return r.realFsync(fd);
}

int fdatasync(int fd) {
    Recorder& r = recorder();
    if (r.recordSync(fd)) return 0;
    return r.realFdatasync(fd);
}

int rename(const char* from, const char* to) {
    Recorder& r = recorder();
    std::string line = r.renameLine(from, to);
    int result = r.realRename(from, to);
    if (result == 0 && !line.empty()) r.emit(line);
    return result;
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    Recorder& r = recorder();
    std::string line;
    if (fromDir == AT_FDCWD && toDir == AT_FDCWD) line = r.renameLine(from, to);
    int result = r.realRenameat(fromDir, from, toDir, to);
    if (result == 0 && !line.empty()) r.emit(line);
    return result;
}

} // extern "C"
