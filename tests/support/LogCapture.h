#pragma once
// Captures the engine's log lines for the lifetime of the object (the default sink is restored after).
// Thread-safe: worker threads may log while it is alive; keep it alive until no other thread can log
// any more (the engine calls the sink outside its lock).
#include "engine/base/Log.h"

#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

class LogCapture {
public:
    struct Line {
        engine::LogLevel level;
        std::string tag;
        std::string message;
    };

    LogCapture() {
        engine::setLogSink(
            [this](engine::LogLevel level, const std::string& tag, const std::string& message) {
                std::lock_guard lock(mutex_);
                lines_.push_back({level, tag, message});
            });
    }
    ~LogCapture() { engine::setLogSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every line so far, in order.
    std::vector<Line> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    int count(engine::LogLevel level) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const Line& line : lines_)
            n += line.level == level ? 1 : 0;
        return n;
    }
    int errors() const { return count(engine::LogLevel::Error); }
    // Warning and error lines together.
    int warningsAndErrors() const { return count(engine::LogLevel::Warning) + errors(); }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

} // namespace testing_support
