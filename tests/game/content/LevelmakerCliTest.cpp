// Runs the real levelmaker program and checks its exit status and output.
#include "ContentFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

#ifndef LEVELMAKER_PATH
#error "LEVELMAKER_PATH must name the levelmaker program"
#endif

namespace {

// Outcome of one run. The status stays -1 when the pipe could not be opened or the shell did not
// exit normally, so it never matches an exit code a test expects.
struct ToolRun {
    int status = -1;
    std::string out; // standard output and standard error together
};

// `faults`: IoFaults settings ("NAME=VALUE ...") to run the program under, preloaded.
ToolRun levelmaker(const std::string& arguments, const std::string& faults = "") {
    ToolRun run;
    // Assignments placed before a command apply to that command alone, so the preloaded library
    // and its settings reach the tool without touching the environment of the test process.
    const std::string preload =
        faults.empty() ? "" : std::string("LD_PRELOAD='") + GT_IO_FAULTS + "' " + faults + " ";
    // The arguments are inserted as they stand and split by the shell, so callers put single
    // quotes around paths themselves. popen captures standard output only, hence the redirection
    // of standard error at the end.
    const std::string command = preload + "'" + LEVELMAKER_PATH + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    std::size_t n;
    // Reads to end of file before pclose, since closing the read end early would lose output and
    // could stop the program with SIGPIPE. The buffer has no terminator, so exactly n bytes are
    // appended.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code, and must be decoded before it can be
    // compared with 0, 1 or 2.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Counts newline characters, so a last line without one is not counted.
int countLines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Owns a uniquely named folder and deletes it with its contents on destruction. Pass it by
// reference, as makeTree does: a destroyed copy would delete the folder too.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal. On failure it returns null and the path stays empty.
        char pattern[] = "/tmp/levelmaker-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made ? made : "";
    }
    ~TempDir() {
        // The overload taking an error code reports a failed removal instead of throwing, since an
        // exception leaving a destructor would end the test program.
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace

TEST(LevelmakerCli, HelpAndUsageErrors) {
    const ToolRun help = levelmaker("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("levelmaker batch NAMESPACE"), std::string::npos);
    // Each of these must exit with 2, which keeps a wrong command line apart from 1, the status of
    // a well-formed command that fails or finds faults. The seed 99999999999 is above 4294967295,
    // the largest value 32 bits can hold.
    const char* misuses[] = {"",
                             "frobnicate",
                             "batch",
                             "batch a b",
                             "batch ../etc",
                             "batch animals --reuse-limit x",
                             "batch animals --reuse-limit -1",
                             "batch animals --out",
                             "puzzle animals --seed 99999999999",
                             "check a b",
                             "batch animals --bogus"};
    for (const char* args : misuses) {
        const ToolRun run = levelmaker(args);
        EXPECT_EQ(run.status, 2) << args << "\n" << run.out;
        EXPECT_NE(run.out.find("usage:"), std::string::npos) << args;
    }
}

TEST(LevelmakerCli, CheckPassesTheShippedTree) {
    const ToolRun run = levelmaker(std::string("check '") + GT_ASSET_DIR + "'");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("0 faults"), std::string::npos) << run.out;
}

TEST(LevelmakerCli, CheckNamesEveryFaultOfABrokenTreeOnItsOwnLine) {
    // The folder name already ends with a slash, so root + line below gives the complete path that
    // the tool prints.
    const std::string root = content_tests::fixtureDir("broken");
    const ToolRun run = levelmaker("check '" + root + "'");
    EXPECT_EQ(run.status, 1) << run.out;
    // Levels 5 to 25 do not exist, which makes 21 faults. Only the first and last are spelled out
    // here; the line count further down covers those between.
    const char* expected[] = {
        "data/list.json: entry 1: \"title\" missing",
        "data/list.json: entry 2: \"namespace\" is not a string",
        "data/list.json: entry 3: not an object",
        "data/bad/words.json: element 4: not a string",
        "data/bad/words.json: word \"dog\": character other than A to Z or a space",
        "data/bad/words.json: word \"SEA  LION\": double space",
        "data/bad/words.json: word \"ABCDEFGHIJKLMNOPQRSTUVWXYZ\": more than 25 letters",
        "data/bad/words.json: only 5 distinct words; stages 1 to 10 need 60",
        "data/bad/level1.json: \"matrix\" has 24 entries, not 25",
        "data/bad/level2.json: 2 words; stage 2 needs 6",
        "data/bad/level2.json: \"noOfWords\" is 3 but \"words\" holds 2",
        "data/bad/level2.json: word \"DOG\" cannot be traced on the matrix",
        "data/bad/level3.json: word \"DOG\" cannot be traced on the matrix",
        "data/bad/level3.json: word \"YAK\" cannot be traced on the matrix",
        "data/bad/level4.json: not valid JSON",
        "data/bad/level5.json: file not found",
        "data/bad/level25.json: file not found",
    };
    for (const char* line : expected)
        EXPECT_NE(run.out.find(root + line), std::string::npos) << line << "\n" << run.out;
    // Traceable words of level 3 are not reported.
    EXPECT_EQ(run.out.find("\"OWL\" cannot"), std::string::npos);
    // The entry of "nolevels" has no title, so that folder is not checked at all.
    EXPECT_EQ(run.out.find("data/nolevels/"), std::string::npos);
    // 3 list faults, 5 word-list faults and 1 + 3 + 2 + 1 + 21 level faults, then the summary line.
    EXPECT_EQ(countLines(run.out), 3 + 5 + 28 + 1) << run.out;
    // The faults add up as 3 + 5 + 28 = 36, one less than the line count because of this summary
    // line. Four levels are counted although level4.json is not valid JSON.
    EXPECT_NE(run.out.find("1 category, 1 word list, 4 levels, 36 faults"), std::string::npos) << run.out;
}

TEST(LevelmakerCli, CheckOfAMissingTreeFails) {
    const ToolRun run = levelmaker("check /nonexistent/asset/root");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("data/list.json: file not found"), std::string::npos) << run.out;
}

TEST(LevelmakerCli, BatchWritesTwentyFiveLevelsRepeatablyWithASeed) {
    TempDir first, second;
    // Ends in "--out " so that each run can append its own quoted folder.
    const std::string args = "batch animals --seed 7 --assets '" + std::string(GT_ASSET_DIR) + "' --out ";
    const ToolRun a = levelmaker(args + "'" + first.path() + "'");
    const ToolRun b = levelmaker(args + "'" + second.path() + "'");
    ASSERT_EQ(a.status, 0) << a.out;
    ASSERT_EQ(b.status, 0) << b.out;
    EXPECT_NE(a.out.find("wrote 25 levels"), std::string::npos) << a.out;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(first.path()), {}), 25)
        << "no temporary left";
    for (int stage = 1; stage <= 25; ++stage) {
        const std::string name = "/level" + std::to_string(stage) + ".json";
        std::string x, y, error;
        auto read = [](const std::string& path) {
            std::ifstream in(path);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        };
        x = read(first.path() + name);
        y = read(second.path() + name);
        // A missing file reads as an empty string, and two missing files would compare equal, so
        // this check has to come first.
        ASSERT_FALSE(x.empty()) << name;
        EXPECT_EQ(x, y) << name; // same seed, fresh process: shuffles and fill letters repeat
    }
}

// Golden output: a batch with seed 1 makes exactly the shipped levels of the category, byte for byte, so
// a change to the generator, the reuse schedule or the writer that changes what the tool makes is seen.
TEST(LevelmakerCli, BatchWithSeedOneMakesTheShippedLevels) {
    // The words come from the same asset tree as the expected levels, so editing the shipped
    // animals list can change the result, and the shipped levels must then be made again with seed
    // 1.
    TempDir out;
    const ToolRun run = levelmaker("batch animals --seed 1 --assets '" + std::string(GT_ASSET_DIR) +
                                   "' --out '" + out.path() + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    for (int stage = 1; stage <= 25; ++stage) {
        const std::string name = "level" + std::to_string(stage) + ".json";
        const std::string shipped = read(std::string(GT_ASSET_DIR) + "/data/animals/" + name);
        ASSERT_FALSE(shipped.empty()) << name;
        EXPECT_EQ(read(out.path() + "/" + name), shipped) << name;
    }
}

TEST(LevelmakerCli, BatchThatCannotFillTheStagesExitsWithTheStageAndLeavesTheOldLevels) {
    TempDir out;
    for (int stage = 1; stage <= 25; ++stage)
        std::ofstream(out.path() + "/level" + std::to_string(stage) + ".json") << "old " << stage;
    // No seed is needed: three stages of six use 18 of the twenty words whichever are drawn, and
    // the two left cannot fill stage 4.
    const ToolRun run = levelmaker("batch twenty --max-attempts 20 --assets '" +
                                   content_tests::fixtureDir("tree") + "' --out '" + out.path() + "'");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("stage 4 of \"twenty\""), std::string::npos) << run.out;
    // This differs from generateLevelsJSON, which leaves the levels it made before the failure on
    // disk; the tool publishes nothing unless the whole batch succeeds.
    EXPECT_NE(run.out.find("3 of 25 levels made, none written"), std::string::npos) << run.out;
    // Every old file as it was, and nothing else left behind.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
        ++entries;
        const std::string name = entry.path().filename().string();
        std::ifstream in(entry.path());
        // Without the extra parentheses around the first argument this line would declare a
        // function.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // "level" and ".json" take five characters each, so "level13.json" has 12 and substr(5, 2)
        // gives "13".
        EXPECT_EQ(text, "old " + name.substr(5, name.size() - 10)) << name;
    }
    EXPECT_EQ(entries, 25);
}

namespace {

// Gives an empty string for a missing file, which oldAndNew relies on to count it as neither old
// nor new.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A small asset tree of one category, "animals", with old levels ("old N") and its word list.
std::string makeTree(const TempDir& dir) {
    namespace fs = std::filesystem;
    const std::string folder = dir.path() + "/data/animals";
    fs::create_directories(folder);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the tool is started.
    std::ofstream(dir.path() + "/data/list.json")
        << R"([{"type": "category", "namespace": "animals", "title": "Animals"}])";
    fs::copy_file(std::string(GT_ASSET_DIR) + "/data/animals/words.json", folder + "/words.json");
    for (int stage = 1; stage <= 25; ++stage)
        std::ofstream(folder + "/level" + std::to_string(stage) + ".json") << "old " << stage;
    return folder;
}

// Levels of the folder that are old ("old N") and that are new (anything else that is not empty).
std::pair<int, int> oldAndNew(const std::string& folder) {
    // A missing or empty level, or one holding another level's old text, counts on neither side. A
    // sum below 25 therefore shows damage, while a mix such as {13, 12} shows a half-published
    // category.
    int old = 0, fresh = 0;
    for (int stage = 1; stage <= 25; ++stage) {
        const std::string text = readText(folder + "/level" + std::to_string(stage) + ".json");
        if (text == "old " + std::to_string(stage))
            ++old;
        else if (!text.empty() && text.compare(0, 4, "old ") != 0)
            ++fresh;
    }
    return {old, fresh};
}

// When the output is the category folder inside the asset tree, the batch replaces the levels
// beside the very word list it reads.
std::string batchInto(const std::string& root, const std::string& folder) {
    return "batch animals --seed 7 --assets '" + root + "' --out '" + folder + "'";
}

} // namespace

// A level file that is a folder does not stop the batch half-way: the category is swapped whole.
TEST(LevelmakerCli, BatchOverAFolderInTheWayOfALevelPublishesAllNewLevels) {
    TempDir dir;
    const std::string folder = makeTree(dir);
    std::filesystem::remove(folder + "/level13.json");
    // The inner folder makes level13.json a directory that is not empty, so neither renaming a
    // file over it nor a plain rmdir can clear the way.
    std::filesystem::create_directories(folder + "/level13.json/inside");
    std::ofstream(folder + "/notes.txt") << "kept";
    const ToolRun run = levelmaker(batchInto(dir.path(), folder));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(oldAndNew(folder), std::make_pair(0, 25)) << run.out;
    // Files that are not levels must survive the swap, both this unrelated note and the word list
    // checked next.
    EXPECT_EQ(readText(folder + "/notes.txt"), "kept");
    EXPECT_EQ(readText(folder + "/words.json"),
              readText(std::string(GT_ASSET_DIR) + "/data/animals/words.json"));
    // Staging folders are looked for beside the category folder, not inside it. rfind with
    // position 0 matches only at the start of the name.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "/data"))
        EXPECT_NE(entry.path().filename().string().rfind(".levelmaker-", 0), 0u)
            << "left behind: " << entry.path();
}

// Killed as it makes any one of its renames (the staged files, then the publish), the batch leaves the
// category all old or all new; the next check names the staging folder it left, and the next batch
// removes it.
TEST(LevelmakerCli, ABatchKilledAtAnyRenameLeavesAllOldOrAllNewLevels) {
    int killedBeforeAnyChange = 0, killedAfterThePublish = 0;
    // The points cover the start, middle and end of a run of 25 files and the steps just after it.
    // Later ones may lie beyond the last rename, which the status check below allows for.
    for (int killAt : {1, 13, 25, 26, 27, 38, 50}) {
        TempDir dir;
        const std::string folder = makeTree(dir);
        const ToolRun killed = levelmaker(batchInto(dir.path(), folder) + " 2>/dev/null",
                                          "GT_FAULT_KILL_AT_RENAME=" + std::to_string(killAt));
        // Counted before anything else runs, because the repeat batch below replaces the levels.
        const auto [old, fresh] = oldAndNew(folder);
        EXPECT_TRUE((old == 25 && fresh == 0) || (old == 0 && fresh == 25))
            << "killed at rename " << killAt << ": " << old << " old and " << fresh << " new levels";
        killedBeforeAnyChange += old == 25 ? 1 : 0;
        killedAfterThePublish += fresh == 25 ? 1 : 0;
        if (killed.status == 0) continue; // the batch made fewer renames than that
        const ToolRun check = levelmaker("check '" + dir.path() + "'");
        EXPECT_EQ(check.status, 1) << check.out;
        // The status alone would not prove that the staging folder was noticed: levels still
        // reading "old N" are not valid JSON and give faults too.
        EXPECT_NE(check.out.find("staging folder of a levelmaker batch that did not finish"),
                  std::string::npos)
            << "killed at rename " << killAt << ": " << check.out;
        // The same command without the injected kill must recover unaided. It comes after the
        // check above because it removes the staging folder.
        ASSERT_EQ(levelmaker(batchInto(dir.path(), folder)).status, 0);
        const ToolRun clean = levelmaker("check '" + dir.path() + "'");
        EXPECT_EQ(clean.status, 0) << "killed at rename " << killAt << ": " << clean.out;
    }
    EXPECT_GT(killedBeforeAnyChange, 0);
    EXPECT_GT(killedAfterThePublish, 0);
}

TEST(LevelmakerCli, PuzzlePrintsOneRepeatablePuzzle) {
    const std::string args = "puzzle animals --seed 3 --assets '" + std::string(GT_ASSET_DIR) + "'";
    const ToolRun a = levelmaker(args);
    const ToolRun b = levelmaker(args);
    ASSERT_EQ(a.status, 0) << a.out;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.out.rfind("{\"matrix\":[", 0), 0u) << a.out;
    // Both output streams are captured together, so a single line also means that nothing was
    // printed to standard error.
    EXPECT_EQ(countLines(a.out), 1);
    const ToolRun failed = levelmaker("puzzle tiny --assets '" + content_tests::fixtureDir("tree") + "'");
    EXPECT_EQ(failed.status, 1) << failed.out;
}
