/*
 * Turns the command line into an Options value, or into an error message and no value. The
 * arguments are read once, left to right: each is offered first to the host's session options, and
 * what they do not take goes through the chain of names here. The first bad argument ends the pass
 * and drops what was read before it. Nothing is acted on here; the display settings, for instance,
 * are only collected as key and on/off pairs for the launch to apply.
 */
#include "apps/desktop/Options.h"

#include "game/core/SettingsKeys.h"

#include <cstdlib>

namespace desktop {

namespace {

// Accepts "540x960" or "540X960". Width and height are written only on success, so a rejected text
// leaves the defaults in place.
bool parseSize(const std::string& text, int& width, int& height) {
    auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    char* end = nullptr;
    long w = std::strtol(text.c_str(), &end, 10);
    // The first number must stop exactly at the x: "54a0x960" stops at the a and is refused.
    if (end != text.c_str() + x) return false;
    long h = std::strtol(text.c_str() + x + 1, &end, 10);
    if (*end != '\0') return false;
    // The range also catches what strtol lets through: "x960" and "540x" both parse a missing
    // number as 0, and an overflowing one comes back as the largest or smallest long.
    if (w < 100 || h < 100 || w > 8192 || h > 8192) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

} // namespace

// An empty variable counts as unset. With neither variable set the result is
// "./.local/share/glyphtrail", which depends on the working directory.
std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/glyphtrail";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/glyphtrail";
}

// Written by hand and not derived from the parser, so an option added or renamed there needs its
// line changed here too.
std::string usageText() {
    return "Usage: glyphtrail [options]\n"
           "Plays Glyph Trail, a word-search puzzle game, in a portrait window.\n"
           "\n"
           "  --help                show this text\n"
           "  --data-dir DIR        settings, analytics log and downloads (default: "
           "$XDG_DATA_HOME/glyphtrail)\n"
           "  --assets DIR          the asset tree (default: the one installed next to the program)\n"
           "  --seed N              seed the game's random generator (repeatable sessions)\n"
           "  --clock SECONDS       start the game's wall clock at SECONDS since 1970 (repeatable sessions)\n"
           "  --window WxH          window size in pixels (default 540x960); picks the screen profile\n"
           "  --headless            no window; the game clock runs as fast as it can\n"
           "  --screenshots DIR     where 'screenshot NAME' and autoplay put PNG files\n"
           "  --script FILE         run script commands from FILE ('-' = standard input)\n"
           "  --autoplay            let the built-in player play every stage\n"
           "  --autoplay-stages N   stop the autoplay after N stages\n"
           "  --print-first-present print 'first present' and the monotonic clock's seconds once the\n"
           "                        first frame is in the window (start-up timing)\n"
           "  --reduced-motion on|off  cuts instead of slides, no pulses or flying tiles (stored)\n"
           "  --high-contrast on|off   high-contrast, colour-blind-safe colours (stored)\n"
           "  --large-text on|off      the puzzle's word list in larger type (stored)\n"
           "\n"
           "Mouse drags are touches; Escape and Backspace are the back key. Arrows, Space, Enter, Backspace\n"
           "and Escape trace on the board; Tab and Shift+Tab move between buttons, Enter presses one.\n"
           "Script commands: wait S | tap X Y | drag X1 Y1 X2 Y2 ... | key NAME | screenshot NAME |\n"
           "  dump [FILE] | platform reward-success|fb-success|invite-success|prompt-consent |\n"
           "  platform text-message TITLE MESSAGE | platform params FILE | deeplink LINK |\n"
           "  background | foreground | quit      (coordinates in design points, origin bottom-left)\n";
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options options;
    // Set before the loop so that an option naming another directory replaces it.
    options.dataDir = defaultDataDir();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Moves i onto the value, so the loop's own ++i then steps past it. The next argument is
        // taken as it stands, even when it begins with dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        long long number = 0;
        const host::OptionResult session = host::takeSessionOption(argc, argv, i, options, error);
        if (session == host::OptionResult::Bad) return std::nullopt;
        if (session == host::OptionResult::Taken) continue;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on, so a bad option after --help still makes the whole call fail.
            options.help = true;
        } else if (arg == "--window") {
            if (!value(text)) return std::nullopt;
            if (!parseSize(text, options.windowWidth, options.windowHeight)) {
                error = "--window takes WIDTHxHEIGHT in pixels, e.g. 540x960";
                return std::nullopt;
            }
        } else if (arg == "--reduced-motion" || arg == "--high-contrast" || arg == "--large-text") {
            if (!value(text)) return std::nullopt;
            if (text != "on" && text != "off") {
                error = arg + " takes on or off";
                return std::nullopt;
            }
            const char* key = arg == "--reduced-motion"  ? game::keys::REDUCED_MOTION.name
                              : arg == "--high-contrast" ? game::keys::HIGH_CONTRAST.name
                                                         : game::keys::LARGE_TEXT.name;
            // Appended and not merged: giving the same option twice leaves two entries, in
            // command-line order.
            options.settings.emplace_back(key, text == "on");
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--screenshots") {
            if (!value(options.screenshotsDir)) return std::nullopt;
        } else if (arg == "--print-first-present") {
            options.printFirstPresent = true;
        } else if (arg == "--autoplay") {
            options.autoplay = true;
        } else if (arg == "--autoplay-stages") {
            if (!value(text)) return std::nullopt;
            // The limit is the largest 32-bit int, so the cast below keeps the number unchanged.
            if (!host::parseWhole(text, 2147483647LL, number)) {
                error = "--autoplay-stages takes a whole number of stages (0 = all)";
                return std::nullopt;
            }
            // The count alone does not start the autoplay, which needs its own flag. When
            // DesktopApp finds no display and has no script, it turns the autoplay on and keeps a
            // count given here, but replaces 0 with its own default.
            options.autoplayStages = static_cast<int>(number);
        } else {
            error = "unknown option " + arg + " (see --help)";
            return std::nullopt;
        }
    }
    return options;
}

} // namespace desktop
