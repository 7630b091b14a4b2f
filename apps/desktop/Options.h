#pragma once
// Command-line options of glyphtrail.
#include <cstdint>
#include <optional>
#include <string>

namespace desktop {

struct Options {
    std::string dataDir;   // settings, analytics log, downloads
    std::string assetsDir; // the asset tree
    std::optional<uint32_t> seed;
    // Pins the game's wall clock: seconds since 1970 at start, then advancing with the game clock.
    std::optional<int64_t> clock;
    int windowWidth = 540;
    int windowHeight = 960;
    bool headless = false;
    std::string screenshotsDir;
    std::string scriptFile; // "-" for standard input
    bool autoplay = false;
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
