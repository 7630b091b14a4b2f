#pragma once
// Captures the engine's log lines for the lifetime of the object (the default sink is restored after).
#include "engine/base/Log.h"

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
                lines_.push_back({level, tag, message});
            });
    }
    ~LogCapture() { engine::setLogSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return lines_; }
    int count(engine::LogLevel level) const {
        int n = 0;
        for (const Line& line : lines_)
            n += line.level == level ? 1 : 0;
        return n;
    }
    int errors() const { return count(engine::LogLevel::Error); }
    void clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
};

} // namespace testing_support
