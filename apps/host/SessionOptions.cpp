/*
 * Fills SessionOptions from the command line, one option per call; takeSessionOption() moves i
 * onto the value it has consumed, so a caller looping over argv carries on behind it.
 */
#include "apps/host/SessionOptions.h"

#include <cstdlib>

namespace host {

bool parseWhole(const std::string& text, long long max, long long& out) {
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // A number too large for long long comes back from strtoll as its greatest value, which is
    // above either limit used here. `out` is left alone on failure.
    if (text.empty() || *end != '\0' || value < 0 || value > max) return false;
    out = value;
    return true;
}

OptionResult takeSessionOption(int argc, char** argv, int& i, SessionOptions& options, std::string& error) {
    const std::string arg = argv[i];
    // Tested before the value is looked for, so a word that is not a session option leaves i and
    // error untouched.
    if (arg != "--data-dir" && arg != "--assets" && arg != "--seed" && arg != "--clock" && arg != "--script")
        return OptionResult::NotMine;
    if (i + 1 >= argc) {
        error = arg + " needs a value";
        return OptionResult::Bad;
    }
    const std::string text = argv[++i];
    long long number = 0;
    if (arg == "--data-dir") {
        options.dataDir = text;
    } else if (arg == "--assets") {
        options.assetsDir = text;
    } else if (arg == "--script") {
        options.scriptFile = text;
    } else if (arg == "--seed") {
        if (!parseWhole(text, 0xffffffffLL, number)) {
            error = "--seed takes a whole number from 0 to 4294967295";
            return OptionResult::Bad;
        }
        options.seed = static_cast<uint32_t>(number);
    } else {
        if (!parseWhole(text, 2147483647LL, number)) {
            error = "--clock takes seconds since 1970, from 0 to 2147483647";
            return OptionResult::Bad;
        }
        options.clock = number;
    }
    return OptionResult::Taken;
}

} // namespace host
