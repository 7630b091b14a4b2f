#pragma once
// One-line logging with a level and a tag, printf-style. Tests may install a sink to capture lines.
#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

void log(LogLevel level, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Replaces the sink (default: stderr, "[level] tag: message"). Pass an empty function to restore it.
using LogSink = std::function<void(LogLevel, const std::string& tag, const std::string& message)>;
void setLogSink(LogSink sink);
// Lines at or above this level reach the sink (default Info).
void setLogLevel(LogLevel minimum);

} // namespace engine

#define GT_LOGD(tag, ...) ::engine::log(::engine::LogLevel::Debug, tag, __VA_ARGS__)
#define GT_LOGI(tag, ...) ::engine::log(::engine::LogLevel::Info, tag, __VA_ARGS__)
#define GT_LOGW(tag, ...) ::engine::log(::engine::LogLevel::Warning, tag, __VA_ARGS__)
#define GT_LOGE(tag, ...) ::engine::log(::engine::LogLevel::Error, tag, __VA_ARGS__)
