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
#include "engine/base/Value.h"

#include <cstddef>
#include <functional>
#include <string>

namespace engine {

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

    // Loads the file at `path` (missing = empty store). The path is remembered for flush().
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
    // write is a no-op.
    bool flush();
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
    // Unflushed changes exist.
    bool isDirty() const { return dirty_; }
    // Number of flushes that wrote the file (for tests of batching).
    int flushCount() const { return flushCount_; }
    // Called after each flush that wrote the file (the browser copies it to its storage then).
    void setOnFlushed(std::function<void()> listener) { onFlushed_ = std::move(listener); }

    // Parses settings text (a flat JSON object); false when it is not one. Used by load() and the fuzzer.
    // Total: any text gives true or false, never a crash (nesting is parsed without recursion). On false
    // `out` is left empty.
    static bool parse(const std::string& text, ValueMap& out);
    // The file text of `values` (scalar values only; others and non-finite numbers are left out).
    static std::string serialize(const ValueMap& values);

private:
    void set(const std::string& key, Value value);
    // Folds the file's current values in before a write; false when the file exists but cannot be read.
    bool mergeFromDisk(std::string& error);
    // Leaves out the largest values that are not raise-only until `text` fits the cap; false when even
    // the raise-only keys alone do not fit.
    bool fitToCap(std::string& text, std::string& error);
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
};

} // namespace engine
