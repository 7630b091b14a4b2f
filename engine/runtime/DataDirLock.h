#pragma once
// Makes a data directory belong to one running program: exclusive advisory locks on the directory
// itself and on "<dir>/.lock" (which earlier versions lock), held until the object is destroyed or the
// process ends (the system drops them even on a kill). Deleting ".lock" does not free the directory. A
// second program on the same directory gets Busy and must not write there, so two copies never save
// over each other. Browsers have one page per storage and no such lock: acquire() always succeeds there.
#include <string>

namespace engine {

class DataDirLock {
public:
    enum class Result { Acquired, Busy, Failed };

    DataDirLock() = default;
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // Locks `directory` (which must exist). Busy: another running program holds it. Failed: the lock
    // file cannot be made (for example a read-only directory); `error` says why.
    Result acquire(const std::string& directory, std::string* error = nullptr);
    bool held() const { return fd_ >= 0; }
    void release();

    static constexpr const char* LOCK_FILE = ".lock";

private:
    // Locks the open `fd` (closing it when that fails).
    static Result lockExclusively(int fd, const std::string& path, std::string* error);

    int fd_ = -1;
    int dirFd_ = -1;
};

} // namespace engine
