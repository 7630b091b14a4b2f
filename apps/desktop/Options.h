#pragma once
// Command-line options of glyphtrail.
#include "apps/host/SessionOptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace desktop {

// The session's options (data dir, assets, seed, clock, script) and the desktop's own.
struct Options : host::SessionOptions {
    int windowWidth = 540;
    int windowHeight = 960;
    bool headless = false;
    // Stored settings set from the command line (key, value): --reduced-motion, --high-contrast,
    // --large-text.
    std::vector<std::pair<std::string, bool>> settings;
    std::string screenshotsDir;
    bool autoplay = false;
    // Print one line the moment the first frame has been presented to the window (start-up timing).
    bool printFirstPresent = false;
    bool help = false;
    // Autoplay stops after this many stages (0 = every stage of every category).
    int autoplayStages = 0;
};

// Parses argv; on a bad option fills `error` and returns nullopt.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
std::string usageText();
// $XDG_DATA_HOME/glyphtrail or ~/.local/share/glyphtrail.
std::string defaultDataDir();

} // namespace desktop
