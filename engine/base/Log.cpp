/*
 * Formats a printf-style message, flattens it to one line and passes it to the installed sink, or
 * to stderr when there is none. Sink and minimum level share one mutex-guarded state, which log()
 * locks briefly twice, so formatting and output run unlocked.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {

namespace {
struct LogState {
    std::mutex mutex;
    LogSink sink;
    LogLevel minimum = LogLevel::Info;
};
LogState& state() {
    static LogState s;
    return s;
}
const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}
} // namespace

void log(LogLevel level, const char* tag, const char* format, ...) {
    LogState& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (level < s.minimum) return;
    }
    va_list args;
    va_start(args, format);
    // The measuring pass uses up the list it reads, so it gets a copy and args stays fresh for the
    // real pass. For "abc" the length is 3 and the buffer 4, with room for the terminating zero.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string message;
    if (length > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        message.assign(buffer.data(), static_cast<std::size_t>(length));
    }
    va_end(args);
    // A message is one line: embedded line breaks become spaces.
    for (char& ch : message)
        if (ch == '\n' || ch == '\r') ch = ' ';

    // Calling a copy outside the lock lets a sink call log() or setLogSink() itself without
    // deadlocking.
    LogSink sink;
    {
        std::lock_guard lock(s.mutex);
        sink = s.sink;
    }
    const std::string tagText = tag ? tag : "";
    if (sink) {
        sink(level, tagText, message);
    } else {
        std::fprintf(stderr, "[%s] %s: %s\n", levelName(level), tagText.c_str(), message.c_str());
    }
}

void setLogSink(LogSink sink) {
    std::lock_guard lock(state().mutex);
    state().sink = std::move(sink);
}

void setLogLevel(LogLevel minimum) {
    std::lock_guard lock(state().mutex);
    state().minimum = minimum;
}

} // namespace engine
