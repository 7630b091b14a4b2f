#pragma once
// The options every front end takes for a session, read by one parser: where the assets and the
// player's files are, and what makes a session repeatable (a seed, a pinned wall clock, a script).
#include <cstdint>
#include <optional>
#include <string>

namespace host {

struct SessionOptions {
    std::string dataDir;   // settings, analytics log, downloads
    std::string assetsDir; // the asset tree
    std::optional<uint32_t> seed;
    // Pins the game's wall clock: seconds since 1970 at start, then advancing with the game clock.
    std::optional<int64_t> clock;
    std::string scriptFile; // "-" for standard input
};

enum class OptionResult {
    Taken,   // argv[i] (and its value) set a field; i is on the last word taken
    NotMine, // not a session option: the front end's own, or unknown
    Bad      // a session option with a missing or bad value; `error` says which
};

// Reads the session option at argv[i]: --data-dir DIR, --assets DIR, --seed N (0 to 4294967295),
// --clock SECONDS (0 to 2147483647), --script FILE.
OptionResult takeSessionOption(int argc, char** argv, int& i, SessionOptions& options, std::string& error);

// A whole number from 0 to max, all of `text` (no sign, no trailing characters).
bool parseWhole(const std::string& text, long long max, long long& out);

} // namespace host
