#pragma once
// The key-value settings store: bool, int, float and string values by key, kept in memory and written
// to one JSON file (a flat object) by flush(). flush() is atomic: temp file, fsync, rename. A damaged
// file is set aside (renamed with a ".damaged" suffix, or ".damaged.N" when earlier copies exist, so
// earlier copies are kept, up to 20; one log line) and the store reads as defaults.
//
// The file is one flat JSON object, key -> bool, number or string; anything else (not JSON, not an
// object, a null, array or object value, a NUL byte, more than MAX_FILE_BYTES) is a damaged file.
// Getters convert loosely between the scalar kinds: bool, int and float read each other (true -> 1,
// 2.7 -> 2 for int, clamped to the int range; 0 -> false); a string never converts to or from them, so a
// getter of the other kind returns its default. Keys are written sorted, so equal stores give equal files.
//
// Nothing the file holds is lost to a failing disk or a second writer:
// - A file that exists but cannot be read (an I/O or permission error) is never written over. The store
//   starts empty and reports CannotLoad; every flush first tries to read the file again, and once it
//   reads, its values are kept under the ones this session set, and saving goes on.
// - Each flush reads the file first: a raise-only key (progress) keeps the larger of the two values, so
//   a save never lowers what another writer stored.
// - A failed flush keeps the changes; retryDue() says when the engine should try again. The first
//   failure of a run of failures is logged (one line) and reported as CannotSave.
// - The file never grows past MAX_FILE_BYTES, the reader's limit: the largest values that are not
//   raise-only are left out (one log line) until it fits; a store whose raise-only keys alone do not
//   fit is not written.
//
// With background writes on (the engine's store, where threads exist) flush() hands a snapshot of the
// values to a worker thread and returns at once: the write (the file read for the merge, temp file,
// fsync, rename) never stalls a frame. A flush handed over while an earlier one has not started takes
// its place. What the write learnt (progress raised on disk, values left out to fit, a failure) comes
// back to the store on the main thread in deliverWrites(), which the engine calls each tick; the flush
// listener and the problem handler run there, once the file is on disk or the write has failed.
// waitForWrites() blocks until every handed-over write has landed (the engine's end, the app going to
// the background).
#include "engine/base/Value.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class LatestJobWorker;

class SettingsStore {
public:
    // Larger settings files are not read (treated as damaged), and none larger is written.
    static constexpr std::size_t MAX_FILE_BYTES = 1024 * 1024;
    // Seconds between retries of a failed flush after the first one (which is due at once).
    static constexpr float RETRY_SECONDS = 1.0f;

    // What the store could not do with its file; a front end tells the player.
    enum class Problem { CannotLoad, CannotSave };
    using ProblemHandler = std::function<void(Problem)>;
    // Names the keys whose stored value is only ever raised by a save (integers: progress).
    using KeyRule = std::function<bool(const std::string& key)>;

    SettingsStore();
    ~SettingsStore(); // a write still on its way lands first
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Loads the file at `path` (missing = empty store). The path is remembered for flush(). Writes of
    // the previous file still on their way land first.
    void load(const std::string& path);
    const std::string& path() const { return path_; }

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);
    bool hasKey(const std::string& key) const;

    // Writes every value to disk; false when it could not (the changes are kept for a retry). Nothing to
    // write is a no-op. With background writes, hands the values to the writer and returns true; how
    // the write went is known after deliverWrites().
    bool flush();
    // Writes on a worker thread from now on (off by default: then flush() writes before it returns).
    // Turning it off waits for the writes on their way.
    void setBackgroundWrites(bool on);
    bool backgroundWrites() const { return static_cast<bool>(writer_); }
    // Takes in what the writes that have landed since the last call learnt, and runs the flush listener
    // and the problem handler for them. Main thread only.
    void deliverWrites();
    // Blocks until every write handed over has landed, then delivers them.
    void waitForWrites();
    // A write was handed over and has not been delivered yet.
    bool isWriting() const { return delivered_ != submitted_; }
    // For tests: while held, writes handed over wait to start (as behind a slow disk); flush() still
    // returns at once. waitForWrites() lets them run.
    void holdWritesForTest(bool held);
    // For tests: blocks until the writer is idle but delivers nothing (that is the next tick's).
    void finishWritesForTest();
    // Called with CannotLoad at once when the loaded file could not be read (also when the handler is
    // set after that load), and with CannotSave on the first failed flush after a good one.
    void setProblemHandler(ProblemHandler handler);
    void setRaiseOnlyKeys(KeyRule rule) { raiseOnly_ = std::move(rule); }
    // The file could not be read at load and has not been read since; it is not written over.
    bool loadFailed() const { return loadFailed_; }
    // The last flush failed and changes wait to be written.
    bool saveFailing() const { return saveFailing_ && dirty_; }
    // A failed flush waits for its retry and `elapsed` seconds have passed since the last check: the
    // first retry is due on the next call, later ones RETRY_SECONDS apart.
    bool retryDue(float elapsed);
    // Changes exist that no flush has taken yet (or whose write failed).
    bool isDirty() const { return dirty_; }
    // Number of flushes that wrote the file (for tests of batching); a background write counts once it
    // is delivered, and a flush replaced by a later one before it started does not count.
    int flushCount() const { return flushCount_; }
    // Called after each flush that wrote the file (the browser copies it to its storage then); on the
    // main thread, after the file is on disk.
    void setOnFlushed(std::function<void()> listener) { onFlushed_ = std::move(listener); }

    // Parses settings text (a flat JSON object); false when it is not one. Used by load() and the fuzzer.
    // Total: any text gives true or false, never a crash (nesting is parsed without recursion). On false
    // `out` is left empty.
    static bool parse(const std::string& text, ValueMap& out);
    // The file text of `values` (scalar values only; others and non-finite numbers are left out).
    static std::string serialize(const ValueMap& values);

private:
    // A snapshot to write and what writing it learnt (see SettingsStore.cpp).
    struct Write;
    void set(const std::string& key, Value value);
    // The main thread's part of a write that has been made: folds in what it learnt, then tells.
    void land(Write& write);
    void report(Problem problem);

    ValueMap values_;
    std::string path_;
    bool dirty_ = false;
    bool loadFailed_ = false;
    bool saveFailing_ = false;
    float retryIn_ = 0;
    int flushCount_ = 0;
    KeyRule raiseOnly_;
    ProblemHandler onProblem_;
    std::function<void()> onFlushed_;
    // Background writes: handed over, and delivered (their generation numbers); finished writes wait
    // under the lock for deliverWrites().
    unsigned long submitted_ = 0;
    unsigned long delivered_ = 0;
    std::mutex finishedMutex_;
    std::vector<std::unique_ptr<Write>> finished_;
    std::unique_ptr<LatestJobWorker> writer_; // last: joined before the rest goes
};

} // namespace engine
