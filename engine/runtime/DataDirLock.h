#pragma once
// Makes a data directory belong to one running program: an exclusive advisory lock on "<dir>/.lock",
// held until the object is destroyed or the process ends (the system drops it even on a kill). A second
// program on the same directory gets Busy and must not write there, so two copies never save over each
// other. Browsers have one page per storage and no such lock: acquire() always succeeds there.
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
    int fd_ = -1;
};

} // namespace engine
