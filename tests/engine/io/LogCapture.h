#pragma once
// Collects the engine's log lines while in scope (thread-safe), then restores the default sink. Keep
// it alive until no other thread can log any more (the engine calls the sink outside its lock).
#include "engine/base/Log.h"

#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

class LogCapture {
public:
    LogCapture() {
        engine::setLogSink(
            [this](engine::LogLevel level, const std::string& tag, const std::string& message) {
                std::lock_guard lock(mutex_);
                if (level >= engine::LogLevel::Warning) lines_.push_back(tag + ": " + message);
            });
    }
    ~LogCapture() { engine::setLogSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Warning and error lines so far, as "tag: message".
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace testing_support
