// The settings store on a failing disk: a child process runs the store with IoFaults preloaded (reads,
// writes, renames or folder syncs that fail) and prints what each step did; the file left on disk and
// the log lines are checked too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const STORED = R"({"animals_pos":5,"tut1_shown":true})";

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int countLines(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

struct ChildRun {
    int status = -1;
    std::string out, log;
};

// Runs the child on `path` with the faults set, its output and log captured.
ChildRun runChild(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& faults,
                  const std::vector<std::string>& commands) {
    const std::string outPath = dir + "/out", logPath = dir + "/log", path = dir + "/settings.json";
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(log, 2);
        ::setenv("LD_PRELOAD", GT_IO_FAULTS, 1);
        ::setenv("GT_FAULT_NAME", "settings.json", 1);
        for (const auto& [name, value] : faults)
            ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(GT_FAULT_CHILD), const_cast<char*>(path.c_str())};
        for (const std::string& command : commands)
            argv.push_back(const_cast<char*>(command.c_str()));
        argv.push_back(nullptr);
        ::execv(GT_FAULT_CHILD, argv.data());
        ::_exit(127);
    }
    ChildRun run;
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = readAll(outPath);
    if (!run.out.empty() && run.out.back() == '\n') run.out.pop_back();
    run.log = readAll(logPath);
    return run;
}

struct FaultCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> faults;
    std::vector<std::string> commands;
    const char* said;     // what the child printed
    const char* fileLeft; // the settings file afterwards (STORED: untouched)
    int failureLines;     // log lines announcing a failed save (an unreadable file is told at load)
    const char* stored = STORED;
    const char* setAside = ""; // what settings.json.damaged holds afterwards ("": no such file)
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SettingsFaultTest, NothingStoredIsLostAndEachFailureIsRetried) {
    const FaultCase& c = GetParam();
    char pattern[] = "/tmp/glyphtrail-faults-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    std::ofstream(dir + "/settings.json", std::ios::binary) << c.stored;

    const ChildRun run = runChild(dir, c.faults, c.commands);
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.out, c.said) << run.log;
    EXPECT_EQ(readAll(dir + "/settings.json"), c.fileLeft);
    EXPECT_EQ(countLines(run.log, "will try again"), c.failureLines) << run.log;
    // A file that could not be read at load is told once, whatever the saves after.
    const bool unreadable = std::string(c.said).rfind("loadfailed", 0) == 0;
    EXPECT_EQ(countLines(run.log, "cannot read"), unreadable ? 1 : 0) << run.log;
    EXPECT_EQ(readAll(dir + "/settings.json.damaged"), c.setAside);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(
    Disks, SettingsFaultTest,
    ::testing::Values(
        // A file that cannot be read is never written over, however often the game saves.
        FaultCase{"ReadFailsWithEIO",
                  {{"GT_FAULT_READ", "EIO"}},
                  {"loadfailed", "set", "animals_pos", "1", "flush", "retry", "problems"},
                  "loadfailed failed failed load",
                  STORED,
                  0},
        FaultCase{"OpenFailsWithEACCES",
                  {{"GT_FAULT_OPEN_READ", "EACCES"}},
                  {"loadfailed", "set", "animals_pos", "1", "flush", "problems"},
                  "loadfailed failed load",
                  STORED,
                  0},
        // Once it reads again, its values are kept under the session's own.
        FaultCase{"ReadFailsOnceThenTheFileIsMerged",
                  {{"GT_FAULT_READ", "EIO:1"}},
                  {"loadfailed", "set", "session_count", "1", "set", "animals_pos", "2", "flush", "get",
                   "animals_pos", "loadfailed"},
                  "loadfailed saved 5 loaded",
                  R"({"animals_pos":5,"session_count":1,"tut1_shown":true})",
                  0},
        // Once it reads but is damaged, it is set aside as at load, and saving goes on.
        FaultCase{"ReadFailsOnceThenTheFileIsDamaged",
                  {{"GT_FAULT_READ", "EIO:1"}},
                  {"loadfailed", "set", "animals_pos", "2", "flush", "loadfailed", "problems", "retry"},
                  "loadfailed saved loaded load idle",
                  R"({"animals_pos":2})",
                  0,
                  "not json",
                  "not json"},
        // A save that fails is retried at once, then quietly until it works.
        FaultCase{"RenameFailsOnce",
                  {{"GT_FAULT_RENAME", "EIO:1"}},
                  {"set", "animals_pos", "6", "flush", "problems", "retry", "retry"},
                  "failed save saved idle",
                  R"({"animals_pos":6,"tut1_shown":true})",
                  1},
        FaultCase{"FolderSyncFailsOnce",
                  {{"GT_FAULT_DIRSYNC", "EIO:1"}},
                  {"set", "animals_pos", "6", "flush", "retry", "retry"},
                  "failed saved idle",
                  R"({"animals_pos":6,"tut1_shown":true})",
                  1},
        FaultCase{"DiskFull",
                  {{"GT_FAULT_WRITE", "ENOSPC"}},
                  {"set", "animals_pos", "6", "flush", "retry", "retry", "problems"},
                  "failed failed failed save",
                  STORED,
                  1},
        FaultCase{"ReadOnlyFileSystem",
                  {{"GT_FAULT_CREATE", "EROFS"}},
                  {"set", "animals_pos", "6", "flush", "retry", "problems"},
                  "failed failed save",
                  STORED,
                  1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
