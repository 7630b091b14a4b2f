// levelmaker: builds and checks the puzzle content of the asset tree.
//   levelmaker batch NAMESPACE [options]   the 25 level files of one category
//   levelmaker puzzle NAMESPACE [options]  one nine-word puzzle as JSON on standard output
//   levelmaker check [ASSET_ROOT]          validates the list, every word list and every level file
#include "ContentChecker.h"
#include "StagedFolder.h"

#include "game/app/AppContext.h"
#include "game/content/GameUtils.h"
#include "game/content/MatrixGenerator.h"
#include "game/content/MatrixLevelMaker.h"
#include "game/content/WordList.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/Engine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef GT_ASSET_DIR
// The fallback when the build defines no asset folder; it is relative to the directory the tool is
// started in.
#define GT_ASSET_DIR "assets"
#endif

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAULT = 1;
constexpr int EXIT_USAGE = 2;

// Shared by --help, which prints it on standard output with status 0, and by usageError, which
// prints it on standard error with status 2.
const char* const USAGE =
    "usage: levelmaker batch NAMESPACE [--reuse-limit N] [--raise-after N] [--out DIR] [--assets DIR]\n"
    "                        [--seed N] [--max-attempts N]\n"
    "       levelmaker puzzle NAMESPACE [--assets DIR] [--seed N]\n"
    "       levelmaker check [ASSET_ROOT]\n"
    "\n"
    "batch   writes level1.json .. level25.json of a category from data/NAMESPACE/words.json:\n"
    "        stages 1-10 with 6 words never used before in the batch, stages 11-25 with 9 words each\n"
    "        used at most N times before (--reuse-limit, default 1), one more time once more than\n"
    "        --raise-after levels (default 15) are written. Output goes to --out DIR (default the\n"
    "        category's folder ASSETS/data/NAMESPACE/). --max-attempts bounds the generations tried\n"
    "        per level (default 2000); when a level cannot be made the batch stops and exits 1.\n"
    "        The 25 files are made beside the folder and swapped in with it at once: the folder\n"
    "        holds all old or all new levels, whatever happens.\n"
    "puzzle  prints one puzzle of nine words with blank-letter puzzles, as one line of JSON.\n"
    "check   validates all content under ASSET_ROOT (default the --assets tree), and reports staging\n"
    "        folders left by batches that died; one line per fault on standard error and exit\n"
    "        status 1 when there is any.\n"
    "\n"
    "--assets DIR  the asset root (default $GT_ASSET_DIR, else the source tree's assets/)\n"
    "--seed N      seeds the shared generator (shuffles, fill letters), so the same seed gives the same "
    "files\n"
    "Exit status: 0 success, 1 content faults or a failed batch or puzzle, 2 usage error.\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "levelmaker: %s\n%s", message.c_str(), USAGE);
    return EXIT_USAGE;
}

// A whole decimal number in 0..max, or nothing.
std::optional<long long> parseNumber(const char* text, long long max) {
    // A null text means the option was the last argument and had no value; it is refused just like
    // an empty one.
    if (!text || !*text) return std::nullopt;
    // strtoll sets errno when the number is out of range but does not clear it otherwise, so an
    // old value would make a good number fail.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    // The end test refuses trailing text: "12x" stops at the 'x' and gives nothing, where strtoll
    // alone would give 12.
    if (errno != 0 || *end != '\0' || value < 0 || value > max) return std::nullopt;
    return value;
}

// A variable that is set but empty counts as not set, so the built-in folder is used.
std::string defaultAssetRoot() {
    const char* fromEnv = std::getenv("GT_ASSET_DIR");
    return fromEnv && *fromEnv ? fromEnv : GT_ASSET_DIR;
}

// Lets callers append "data/..." directly. An empty path stays empty, meaning the current
// directory; adding a '/' would turn it into the root of the file system.
std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// What the command line asked for, with the defaults that hold when an option is absent. main
// fills `assets` before parsing. An empty `out` means the category's own folder, and an absent
// `seed` leaves the generator unseeded by this tool.
struct Options {
    std::string command;
    std::vector<std::string> positional;
    std::string assets;
    std::string out;
    int reuseLimit = 1;
    int raiseAfter = 15;
    int maxAttempts = game::GameUtils::MAX_ATTEMPTS_PER_LEVEL;
    std::optional<uint32_t> seed;
};

// Parses argv into `options`; returns an error message, or "" when the arguments are sound.
std::string parseOptions(int argc, char** argv, Options& options) {
    options.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and moves `i` past it, so the loop does
        // not read it again as an option or a name. Returns null at the end of the line.
        const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--assets" || arg == "--out") {
            const char* v = value();
            if (!v || !*v) return arg + " needs a directory";
            (arg == "--assets" ? options.assets : options.out) = v;
        } else if (arg == "--reuse-limit" || arg == "--raise-after" || arg == "--max-attempts") {
            // The limit of 1000000 keeps the casts to int below in range.
            auto number = parseNumber(value(), 1000000);
            if (!number) return arg + " needs a whole number from 0 to 1000000";
            if (arg == "--reuse-limit") options.reuseLimit = static_cast<int>(*number);
            if (arg == "--raise-after") options.raiseAfter = static_cast<int>(*number);
            if (arg == "--max-attempts") {
                // Zero is allowed for the other two options, but a limit of no attempts could
                // never make a level.
                if (*number == 0) return "--max-attempts needs at least 1";
                options.maxAttempts = static_cast<int>(*number);
            }
        } else if (arg == "--seed") {
            // The limit is the largest 32-bit value, so the cast keeps the seed exactly as typed.
            auto number = parseNumber(value(), 0xffffffffLL);
            if (!number) return "--seed needs a whole number from 0 to 4294967295";
            options.seed = static_cast<uint32_t>(*number);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return "unknown option " + arg;
        } else {
            options.positional.push_back(arg);
        }
    }
    return {};
}

// The batch is made in a staging folder beside the output folder, which receives the folder's other
// files too, and is published only when all 25 levels were made, by one rename that swaps it with the
// output folder: a batch that fails or is killed at any point leaves the category as it was or wholly
// new, never a mix of old and new.
int runBatch(const Options& options) {
    const std::string& nameSpace = options.positional[0];
    const std::string assets = withSlash(options.assets);
    // With assets "assets/" and namespace "animals" the default is "assets/data/animals/". A
    // folder given with --out is used as it is, without the namespace.
    const std::string out = options.out.empty() ? assets + "data/" + nameSpace + "/" : withSlash(options.out);

    engine::Engine engine;
    // The content readers and the level maker find the engine's files through the game's context.
    game::AppContext context(engine);
    engine.fileUtils().setSearchPaths({assets});
    engine.fileUtils().setWritablePath(out);
    // The staging folder is made beside this one and can only replace a folder that exists, so the
    // batch ends here when there is none.
    if (!engine.fileUtils().isDirectoryExist(out)) {
        std::fprintf(stderr, "levelmaker: cannot create the output directory %s\n", out.c_str());
        return EXIT_FAULT;
    }
    // Declared after the engine and so destroyed before it. Each early return below leaves the
    // cleaning up to its destructor.
    levelmaker::StagedFolder staging;
    std::string error;
    if (!staging.create(out, error)) {
        std::fprintf(stderr, "levelmaker: %s\n", error.c_str());
        return EXIT_FAULT;
    }
    // From here on the generator's files go to the staging folder, while words are still read
    // through the search path from the asset tree.
    engine.fileUtils().setWritablePath(staging.path());
    // The staged files are made durable together, once, just before they are published.
    engine.fileUtils().setSyncWrites(false);

    const bool terminal = isatty(STDOUT_FILENO);
    game::GameUtils::LevelProgress progress;
    // Without a terminal the callback stays empty, so a log or pipe gets only the final line.
    if (terminal) {
        progress = [](int stage, int attempts) {
            std::printf("level %2d/25 made (%d attempt%s)\n", stage, attempts, attempts == 1 ? "" : "s");
            std::fflush(stdout);
        };
    }
    game::LevelBatchResult result = game::GameUtils::generateLevelsJSON(
        nameSpace, options.reuseLimit, options.raiseAfter, progress, options.maxAttempts);
    // Returning before publish() is what keeps the old levels: the staged ones are deleted with
    // the staging folder, however many were made.
    if (!result.ok) {
        std::fprintf(stderr, "levelmaker: %s; %d of 25 levels made, none written: %s is untouched\n",
                     result.message.c_str(), result.levelsWritten, out.c_str());
        return EXIT_FAULT;
    }
    if (!staging.publish(error)) {
        std::fprintf(stderr, "levelmaker: %s; %s is untouched\n", error.c_str(), out.c_str());
        return EXIT_FAULT;
    }
    // Reached only after the swap, so this line on standard output means that the new levels are
    // in place.
    std::printf("levelmaker: wrote 25 levels of %s into %s (%lld generations)\n", nameSpace.c_str(),
                out.c_str(), result.attempts);
    return EXIT_OK;
}

// Makes one puzzle and writes no file. The JSON goes to standard output and errors go to standard
// error, so the output can be piped straight into another program.
int runPuzzle(const Options& options) {
    const std::string& nameSpace = options.positional[0];
    engine::Engine engine;
    game::AppContext context(engine);
    engine.fileUtils().setSearchPaths({withSlash(options.assets)});
    game::MatrixGenerator* generator = game::MatrixGenerator::getInstance();
    // generate() must succeed before getJSON() is asked for the puzzle; a null generator is
    // treated as the same failure.
    const bool made = generator && generator->generate(nameSpace);
    if (!made) {
        std::fprintf(stderr, "levelmaker: no puzzle of nine words could be made from %s\n",
                     game::WordList::pathFor(nameSpace).c_str());
        return EXIT_FAULT;
    }
    std::printf("%s\n", generator->getJSON().c_str());
    return EXIT_OK;
}

// Joins two kinds of findings in one report: content faults from ContentChecker and staging
// folders left behind by ended batches. Either kind makes the exit status 1.
int runCheck(const Options& options) {
    // A root given as an argument wins over --assets and the environment.
    const std::string root = withSlash(options.positional.empty() ? options.assets : options.positional[0]);
    engine::Engine engine;
    game::AppContext context(engine);
    engine.fileUtils().setSearchPaths({root});
    const bool terminal = isatty(STDOUT_FILENO);
    levelmaker::CheckReport report = levelmaker::ContentChecker::check([terminal](const std::string& name) {
        if (terminal) {
            std::printf("checking %s\n", name.c_str());
            std::fflush(stdout);
        }
    });
    // Staging folders of batches that died: beside the category folders, or (earlier versions) inside.
    std::vector<std::string> dirs{root + "data"};
    std::error_code ec;
    // Adds each folder directly under data. When data cannot be opened the loop does not run, and
    // the missing category list is already among the faults.
    for (std::filesystem::directory_iterator it(root + "data", ec), end; !ec && it != end; it.increment(ec))
        if (std::error_code typeError; it->is_directory(typeError)) dirs.push_back(it->path().string());
    for (const std::string& dir : dirs)
        for (const std::string& stale : levelmaker::StagedFolder::findStale(dir))
            report.faults.push_back(
                stale.substr(root.size()) +
                ": staging folder of a levelmaker batch that did not finish (remove it, or "
                "run the batch again)");
    for (const std::string& fault : report.faults)
        std::fprintf(stderr, "%s%s\n", root.c_str(), fault.c_str());
    // Serves the words that only add an "s"; "category" changes its ending and is handled
    // separately in the call.
    auto plural = [](std::size_t n) { return n == 1 ? "" : "s"; };
    std::printf("levelmaker check: %d categor%s, %d word list%s, %d level%s, %zu fault%s\n",
                report.categories, report.categories == 1 ? "y" : "ies", report.wordLists,
                plural(report.wordLists), report.levels, plural(report.levels), report.faults.size(),
                plural(report.faults.size()));
    return report.faults.empty() ? EXIT_OK : EXIT_FAULT;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usageError("no command given");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(USAGE, stdout);
        return EXIT_OK;
    }
    // Help is looked for anywhere on the line before the options are parsed, so "batch --bogus -h"
    // prints the help and not an error.
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(USAGE, stdout);
            return EXIT_OK;
        }
    }
    Options options;
    // Set before parsing so that --assets replaces it.
    options.assets = defaultAssetRoot();
    const std::string error = parseOptions(argc, argv, options);
    if (!error.empty()) return usageError(error);

    // Content faults are reported by the commands themselves; the engine's own lines would repeat them.
    engine::setLogLevel(engine::LogLevel::Error);
    // Must come before the command runs, since the shuffles and fill letters drawn there depend on
    // it. Seed 0 is a real seed, which is why the option is an optional and not a number with a
    // special value.
    if (options.seed) engine::seedRandom(*options.seed);

    if (command == "batch" || command == "puzzle") {
        // runBatch and runPuzzle read positional[0] without testing for it, so the count has to be
        // settled here.
        if (options.positional.size() != 1) return usageError(command + " needs exactly one NAMESPACE");
        // The name is put into paths, and for a batch into the folder that gets replaced. It is
        // held to the same rule that check applies to the category list.
        if (!levelmaker::ContentChecker::isSafeNamespace(options.positional[0])) {
            return usageError("NAMESPACE may hold only letters, digits, '_' and '-'");
        }
        return command == "batch" ? runBatch(options) : runPuzzle(options);
    }
    if (command == "check") {
        // No argument is fine here: runCheck then falls back to the --assets tree.
        if (options.positional.size() > 1) return usageError("check takes at most one ASSET_ROOT");
        return runCheck(options);
    }
    return usageError("unknown command " + command);
}
