#pragma once
// The one place a front end starts and stops the game: it makes the engine on the front end's
// backends and the game's app context (with the logging port) over it, launches the game, and takes
// them down again in the reverse order. It also runs what a script asks of the game itself (platform
// callbacks, deep links) and tells the front end when settings were written or an analytics line
// was logged, so a front end never polls files for them.
#include "engine/base/Size.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class AudioBackend;
class Engine;
class Platform;
class Renderer;
} // namespace engine

namespace game {
class AppContext;
}

namespace host {

class LoggingPort;

// What a front end hands the host to launch the game with.
struct Launch {
    std::string assetRoot; // absolute
    std::string dataDir;   // settings.json, analytics.jsonl, downloads
    std::optional<uint32_t> seed;
    std::optional<int64_t> clock; // the game's wall clock starts here (seconds since 1970)
    engine::Renderer* renderer = nullptr;
    engine::Platform* platform = nullptr;
    engine::AudioBackend* audio = nullptr;
    engine::Size frame; // pixels
    // Stored settings the command line sets (key, value), written before the game launches.
    std::vector<std::pair<std::string, bool>> settings;
    // The system asks for reduced motion (the browser's prefers-reduced-motion); not stored.
    bool systemReducedMotion = false;
    // The system asks for more contrast (prefers-contrast: more, forced colours); not stored.
    bool systemHighContrast = false;
};

class Host {
public:
    Host();
    ~Host(); // stop()
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Makes the engine, installs the port and launches the game; false with `error` filled.
    bool start(const Launch& launch, std::string& error);
    // Writes pending settings, then takes the app context and the engine down (in that order).
    void stop();
    // Writes pending settings now, trying once more when a save failed before; false, with one log
    // line, when the changes could not be saved (a front end then exits non-zero).
    bool saveNow();

    bool running() const { return engine_ != nullptr; }
    engine::Engine& engine() { return *engine_; }
    LoggingPort& port() { return *port_; }
    game::AppContext& context() { return *context_; }

    // The app going to the background and coming back; each happens once per change.
    void enterBackground();
    void enterForeground();
    bool inBackground() const;

    // A script's `platform ...` line (see PlatformCallbacks.h) and `deeplink LINK`.
    bool platformCallback(const std::vector<std::string>& args);
    void deepLink(const std::string& link);

    // Called after the settings file was written, and with each analytics line once it is logged.
    std::function<void()> onSettingsFlushed;
    std::function<void(const std::string&)> onAnalyticsLine;

private:
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<game::AppContext> context_;
    LoggingPort* port_ = nullptr; // owned by the context
};

} // namespace host
