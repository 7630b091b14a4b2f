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
#include "engine/base/Value.h"

#include <cstddef>
#include <functional>
#include <string>

namespace engine {

class SettingsStore {
public:
    // Larger settings files are not read (treated as damaged).
    static constexpr std::size_t MAX_FILE_BYTES = 1024 * 1024;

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

    // Writes every value to disk; false (one log line) when it could not. Nothing to write is a no-op.
    bool flush();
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

    ValueMap values_;
    std::string path_;
    bool dirty_ = false;
    int flushCount_ = 0;
    std::function<void()> onFlushed_;
};

} // namespace engine
