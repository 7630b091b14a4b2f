#include "engine/runtime/SettingsStore.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/NumberText.h"
#include "engine/base/Utf8.h"
#include "engine/runtime/LatestJobWorker.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace engine {

namespace {

const char* const TAG = "SettingsStore";
// Set-aside copies of damaged files kept next to the settings file; the last name is reused after that.
constexpr int MAX_DAMAGED_COPIES = 20;

// The numeric reading of a bool or number value; false for strings and containers.
bool numericValue(const Value& value, double& out) {
    switch (value.getType()) {
    case Value::Type::BOOLEAN:
        out = value.asBool() ? 1.0 : 0.0;
        return true;
    case Value::Type::BYTE:
        out = value.asByte();
        return true;
    case Value::Type::INTEGER:
        out = value.asInt();
        return true;
    case Value::Type::UNSIGNED:
        out = value.asUnsignedInt();
        return true;
    case Value::Type::FLOAT:
        out = value.asFloat();
        return true;
    case Value::Type::DOUBLE:
        out = value.asDouble();
        return true;
    default:
        return false;
    }
}

template <class T> T clampToRange(double number) {
    constexpr double low = static_cast<double>(std::numeric_limits<T>::lowest());
    constexpr double high = static_cast<double>(std::numeric_limits<T>::max());
    return static_cast<T>(std::clamp(number, low, high));
}

enum class ReadResult { Missing, Read, Unreadable, NotAFile, TooLarge, Obstacle };

// Plain read() calls: a short read that is not the end of the file is retried, an error is an error.
ReadResult readSettingsFile(const std::string& path, std::string& out, int& error) {
    error = 0;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = errno;
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Unreadable;
    }
    if (S_ISDIR(info.st_mode)) return ReadResult::Obstacle;
    if (!S_ISREG(info.st_mode)) return ReadResult::NotAFile;
    if (static_cast<unsigned long long>(info.st_size) > SettingsStore::MAX_FILE_BYTES)
        return ReadResult::TooLarge;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
    }
    // Read one byte past the cap so a file that grew after stat() is still caught.
    std::vector<char> buffer(SettingsStore::MAX_FILE_BYTES + 1);
    std::size_t length = 0;
    while (length < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + length, buffer.size() - length);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        length += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (error != 0) return ReadResult::Unreadable;
    if (length > SettingsStore::MAX_FILE_BYTES) return ReadResult::TooLarge;
    out.assign(buffer.data(), length);
    return ReadResult::Read;
}

// Moves a damaged file out of the way. An earlier set-aside copy may hold the only record of the
// player's progress: never replace it.
void setAsideDamaged(const std::string& path) {
    std::string damagedPath = path + ".damaged";
    struct stat existing {};
    for (int n = 1; ::stat(damagedPath.c_str(), &existing) == 0 && n <= MAX_DAMAGED_COPIES; ++n)
        damagedPath = path + ".damaged." + std::to_string(n);
    if (std::rename(path.c_str(), damagedPath.c_str()) == 0)
        GT_LOGW(TAG, "damaged settings file moved to %s; using defaults", damagedPath.c_str());
    else
        GT_LOGW(TAG, "damaged settings file %s could not be moved aside; using defaults", path.c_str());
}

// The integer reading of a raise-only value; false when it is not a number.
bool progressValue(const Value& value, double& out) {
    return numericValue(value, out) && std::isfinite(out);
}

} // namespace

// One flush: the values as they were when it was handed over, then what writing them learnt. The
// write itself touches nothing but this, so it may run on the writer thread.
struct SettingsStore::Write {
    unsigned long generation = 0;
    std::string path;
    ValueMap values;
    KeyRule raiseOnly;
    bool loadFailed = false;

    bool written = false;
    std::string error;
    bool loadFailedCleared = false; // the file that could not be read reads now, or was set aside
    ValueMap takenFromDisk;         // raised progress, or the values of a file that reads again
    ValueMap leftOut;               // left out to fit the cap, with the value left out

    void run() {
        written = mergeFromDisk();
        if (!written) return;
        std::string text = serialize(values);
        written = fitToCap(text) &&
                  FileUtils::replaceFileAtomically(path, text.data(), text.size(), true, true, &error);
    }

    bool isRaiseOnly(const std::string& key) const { return raiseOnly && raiseOnly(key); }

    // Folds the file's current values in before the write; false when the file exists but cannot be read.
    bool mergeFromDisk() {
        std::string text;
        int readError = 0;
        switch (readSettingsFile(path, text, readError)) {
        case ReadResult::Missing:
        case ReadResult::Obstacle:
        case ReadResult::NotAFile:
            return true;
        case ReadResult::Unreadable:
            error = "cannot read " + path + " (" + std::strerror(readError) + "), so it is not written over";
            return false;
        case ReadResult::TooLarge:
            setAsideDamaged(path);
            loadFailedCleared = true; // what could not be read is set aside now, and the path is free
            return true;
        case ReadResult::Read:
            break;
        }
        ValueMap disk;
        if (!parse(text, disk)) {
            setAsideDamaged(path);
            loadFailedCleared = true;
            return true;
        }
        if (loadFailed) {
            // The file that could not be read at load reads now: it is the base, this session's own
            // values go on top (raise-only keys keep the larger below).
            GT_LOGI(TAG, "%s can be read again; its values are kept", path.c_str());
            loadFailedCleared = true;
            for (auto& [key, value] : disk)
                if (!values.count(key)) {
                    values.emplace(key, value);
                    takenFromDisk[key] = value;
                }
        }
        if (!raiseOnly) return true;
        for (const auto& [key, value] : disk) {
            double stored = 0, current = 0;
            if (!raiseOnly(key) || !progressValue(value, stored)) continue;
            auto it = values.find(key);
            if (it == values.end() || !progressValue(it->second, current) || current < stored) {
                values[key] = value;
                takenFromDisk[key] = value;
            }
        }
        return true;
    }

    // Leaves out the largest values that are not raise-only until `text` fits the cap; false when even
    // the raise-only keys alone do not fit.
    bool fitToCap(std::string& text) {
        if (text.size() <= MAX_FILE_BYTES) return true;
        // Each value's share of the text, the largest first; raise-only keys are never left out.
        std::vector<std::pair<std::size_t, std::string>> shares;
        for (const auto& entry : values) {
            if (isRaiseOnly(entry.first)) continue;
            shares.emplace_back(serialize(ValueMap{entry}).size() - 1, entry.first); // "{...}" less one comma
        }
        std::sort(shares.begin(), shares.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        std::size_t size = text.size(), left = 0;
        for (const auto& [share, key] : shares) {
            if (size <= MAX_FILE_BYTES) break;
            auto it = values.find(key);
            leftOut[key] = std::move(it->second);
            values.erase(it);
            size -= std::min(size, share);
            ++left;
        }
        text = serialize(values);
        if (text.size() > MAX_FILE_BYTES) {
            error = "settings of " + std::to_string(text.size()) + " bytes do not fit the " +
                    std::to_string(MAX_FILE_BYTES) + "-byte file limit, so they are not written";
            return false;
        }
        GT_LOGW(TAG, "settings too large for the %zu-byte file limit: %zu values left out", MAX_FILE_BYTES,
                left);
        return true;
    }
};

SettingsStore::SettingsStore() = default;

SettingsStore::~SettingsStore() {
    // The writer runs what is still on its way before it is joined; nothing is told any more.
    writer_.reset();
}

bool SettingsStore::parse(const std::string& text, ValueMap& out) {
    out.clear();
    // A raw NUL would end rapidjson's input early and hide whatever follows it.
    if (text.find('\0') != std::string::npos) return false;
    // rapidjson skips the bytes of a byte-order mark one by one, so a broken one ("EF BB") would pass.
    if (!text.empty() && static_cast<unsigned char>(text[0]) == 0xEF &&
        text.compare(0, 3, "\xEF\xBB\xBF") != 0)
        return false;
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError() || !document.IsObject()) return false;

    ValueMap values;
    for (const auto& member : document.GetObject()) {
        std::string key(member.name.GetString(), member.name.GetStringLength());
        const rapidjson::Value& value = member.value;
        Value parsed;
        if (value.IsBool())
            parsed = Value(value.GetBool());
        else if (value.IsInt())
            parsed = Value(value.GetInt());
        else if (value.IsNumber())
            parsed = Value(value.GetDouble());
        else if (value.IsString())
            parsed = Value(std::string(value.GetString(), value.GetStringLength()));
        else
            return false;
        // A repeated key: the last one wins, as in most JSON readers.
        values[std::move(key)] = std::move(parsed);
    }
    out = std::move(values);
    return true;
}

std::string SettingsStore::serialize(const ValueMap& values) {
    std::vector<const ValueMap::value_type*> sorted;
    sorted.reserve(values.size());
    for (const auto& entry : values)
        sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });

    // The file is UTF-8 only: a key or text that is not (bytes a caller stored unchecked) is written with
    // U+FFFD in place of what is ill-formed, and said once.
    int replaced = 0;
    const auto validText = [&replaced](const std::string& text) {
        if (isValidUtf8(text)) return text;
        ++replaced;
        return toValidUtf8(text);
    };
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto* entry : sorted) {
        const Value& value = entry->second;
        const auto writeKey = [&] {
            const std::string key = validText(entry->first);
            writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        };
        switch (value.getType()) {
        case Value::Type::BOOLEAN:
            writeKey(), writer.Bool(value.asBool());
            break;
        case Value::Type::INTEGER:
            writeKey(), writer.Int(value.asInt());
            break;
        case Value::Type::BYTE:
        case Value::Type::UNSIGNED:
            writeKey(), writer.Uint(value.asUnsignedInt());
            break;
        case Value::Type::FLOAT: {
            const float number = value.asFloat();
            if (!std::isfinite(number)) break;
            // The shortest text that reads back as the same float ("0.1", not "0.10000000149011612").
            const std::string text = shortestFloatText(number);
            writeKey();
            writer.RawValue(text.data(), text.size(), rapidjson::kNumberType);
            break;
        }
        case Value::Type::DOUBLE:
            if (std::isfinite(value.asDouble())) writeKey(), writer.Double(value.asDouble());
            break;
        case Value::Type::STRING: {
            const std::string text = validText(value.asString());
            writeKey();
            writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
            break;
        }
        default:
            break; // containers and none are not settings
        }
    }
    writer.EndObject();
    if (replaced > 0)
        GT_LOGW(TAG, "%d key(s) or text(s) not UTF-8; written with U+FFFD in place of the bad bytes",
                replaced);
    return std::string(buffer.GetString(), buffer.GetSize());
}

void SettingsStore::load(const std::string& path) {
    // Writes of the file loaded before land first; what they learnt is about that file, not this one.
    if (writer_) writer_->waitIdle();
    {
        std::lock_guard lock(finishedMutex_);
        finished_.clear();
    }
    delivered_ = submitted_;
    path_ = path;
    values_.clear();
    dirty_ = false;
    loadFailed_ = false;
    saveFailing_ = false;
    retryIn_ = 0;
    if (path.empty()) return;

    // Temp files left by flushes that never finished: the file itself still holds the last good state.
    // Only those of writers that no longer run are removed; another program's file is not ours to take.
    FileUtils::removeStaleTempFiles(path);

    std::string text;
    int error = 0;
    switch (readSettingsFile(path, text, error)) {
    case ReadResult::Missing:
        return;
    case ReadResult::Obstacle:
        // A directory under the settings file's name: nothing to read; the first flush sets it aside
        // (and logs that), so saving is not blocked for ever.
        return;
    case ReadResult::NotAFile:
        GT_LOGW(TAG, "%s is not a file; using defaults", path.c_str());
        return;
    case ReadResult::Unreadable:
        // The player's progress may be in there: keep the file as it is and try again at each save.
        loadFailed_ = true;
        GT_LOGW(TAG, "cannot read %s (%s); using defaults, and the file is kept as it is", path.c_str(),
                std::strerror(error));
        return;
    case ReadResult::TooLarge:
        break;
    case ReadResult::Read:
        if (parse(text, values_)) return;
        break;
    }
    setAsideDamaged(path);
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) const {
    auto it = values_.find(key);
    double number = 0;
    if (it == values_.end() || !numericValue(it->second, number)) return defaultValue;
    return number != 0;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    double number = 0;
    if (it == values_.end() || !numericValue(it->second, number) || std::isnan(number)) return defaultValue;
    return clampToRange<int>(std::trunc(number));
}

float SettingsStore::getFloatForKey(const std::string& key, float defaultValue) const {
    auto it = values_.find(key);
    double number = 0;
    if (it == values_.end() || !numericValue(it->second, number)) return defaultValue;
    if (!std::isfinite(number)) return static_cast<float>(number);
    return clampToRange<float>(number);
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.getType() != Value::Type::STRING) return defaultValue;
    return it->second.asString();
}

void SettingsStore::set(const std::string& key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second.getType() == value.getType() && it->second == value) return;
    values_[key] = std::move(value);
    dirty_ = true;
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    set(key, Value(value));
}
void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    set(key, Value(value));
}
void SettingsStore::setFloatForKey(const std::string& key, float value) {
    set(key, Value(value));
}
void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    set(key, Value(value));
}

void SettingsStore::deleteValueForKey(const std::string& key) {
    if (values_.erase(key) > 0) dirty_ = true;
}

bool SettingsStore::hasKey(const std::string& key) const {
    return values_.count(key) > 0;
}

void SettingsStore::setProblemHandler(ProblemHandler handler) {
    onProblem_ = std::move(handler);
    if (loadFailed_) report(Problem::CannotLoad);
}

void SettingsStore::report(Problem problem) {
    // A copy: the handler may replace itself.
    if (ProblemHandler handler = onProblem_) handler(problem);
}

bool SettingsStore::retryDue(float elapsed) {
    if (!saveFailing()) return false;
    retryIn_ -= elapsed;
    if (retryIn_ > 0) return false;
    retryIn_ = RETRY_SECONDS;
    return true;
}

bool SettingsStore::flush() {
    if (!dirty_) return true;
    if (path_.empty()) {
        GT_LOGW(TAG, "flush without a settings file; nothing written");
        return false;
    }
    auto write = std::make_unique<Write>();
    write->generation = ++submitted_;
    write->path = path_;
    write->values = values_;
    write->raiseOnly = raiseOnly_;
    write->loadFailed = loadFailed_;
    // The snapshot holds every change so far: until it is known to have failed, nothing waits.
    dirty_ = false;
    if (!writer_) {
        write->run();
        delivered_ = write->generation;
        land(*write);
        return write->written;
    }
    writer_->submit([this, job = std::shared_ptr<Write>(std::move(write))] {
        job->run();
        std::lock_guard lock(finishedMutex_);
        finished_.push_back(std::make_unique<Write>(std::move(*job)));
    });
    return true;
}

void SettingsStore::land(Write& write) {
    if (write.loadFailedCleared) loadFailed_ = false;
    // What the write took from the file is this store's too (a change made since wins, but progress
    // never goes down).
    for (auto& [key, value] : write.takenFromDisk) {
        auto it = values_.find(key);
        double stored = 0, current = 0;
        if (it == values_.end())
            values_.emplace(key, value);
        else if (write.isRaiseOnly(key) && progressValue(value, stored) &&
                 (!progressValue(it->second, current) || current < stored))
            it->second = value;
    }
    // Values left out to fit are gone from memory too, unless they were set again since.
    for (const auto& [key, value] : write.leftOut) {
        auto it = values_.find(key);
        if (it != values_.end() && it->second.getType() == value.getType() && it->second == value)
            values_.erase(it);
    }
    const bool latest = write.generation == submitted_;
    if (!write.written) {
        // A later write on its way carries the same changes: only the latest one's failure counts.
        if (!latest) return;
        dirty_ = true;
        // One line and one report per run of failures; the retries that follow fail quietly. A file
        // that could not be read was already told at load.
        if (!saveFailing_ && !loadFailed_) {
            GT_LOGW(TAG, "%s; will try again", write.error.c_str());
            report(Problem::CannotSave);
        }
        saveFailing_ = true;
        return;
    }
    if (latest) {
        if (saveFailing_) GT_LOGI(TAG, "%s saved again", path_.c_str());
        saveFailing_ = false;
        retryIn_ = 0;
    }
    ++flushCount_;
    // A copy: the listener may replace itself.
    if (std::function<void()> listener = onFlushed_) listener();
}

void SettingsStore::setBackgroundWrites(bool on) {
    if (on == static_cast<bool>(writer_)) return;
    if (on) {
        writer_ = std::make_unique<LatestJobWorker>();
        return;
    }
    waitForWrites();
    writer_.reset();
}

void SettingsStore::deliverWrites() {
    std::vector<std::unique_ptr<Write>> landed;
    {
        std::lock_guard lock(finishedMutex_);
        landed.swap(finished_);
    }
    for (auto& write : landed) {
        delivered_ = std::max(delivered_, write->generation);
        land(*write);
    }
}

void SettingsStore::waitForWrites() {
    if (writer_) writer_->waitIdle();
    deliverWrites();
}

void SettingsStore::holdWritesForTest(bool held) {
    if (writer_) writer_->hold(held);
}

void SettingsStore::finishWritesForTest() {
    if (writer_) writer_->waitIdle();
}

} // namespace engine
