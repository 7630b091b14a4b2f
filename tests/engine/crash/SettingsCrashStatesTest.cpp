// Crash states of one settings flush, explored the way file-system crash-consistency research does: a
// child process flushes a new generation over an old one while an LD_PRELOAD recorder logs its writes,
// syncs and renames; then every state a crash could leave is built under a weak persistence model and
// loaded. Every state must load as the old or the new generation (never torn, never defaults), and a
// crash after the flush returned must load as the new one.
//
// The model: a crash after any prefix of the recorded calls. Written data not yet made durable by a
// later fsync of its file may be lost piece by piece, in any combination (pieces of a write persist or
// not independently: reordering and torn writes); a file whose data was partly lost is either cut back
// to what survived or keeps its full size with zeros in the holes. A rename not yet made durable by an
// fsync of the folder may be lost, and one that survives may have reached the disk before the data of
// the file it names (the rename of an unsynced file is the classic lost update).
#include "tests/engine/crash/SettingsGeneration.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const SETTINGS = "settings.json";
// Written data is split into at most this many pieces that persist independently (2^n combinations).
constexpr std::size_t MAX_PIECES = 8;

struct Call {
    enum class Kind { Write, Sync, SyncDir, Rename } kind;
    unsigned long inode = 0;
    long offset = 0;
    std::string data;     // Write
    std::string from, to; // Rename
};

struct Trace {
    std::vector<Call> calls;
    std::map<unsigned long, std::string> firstName;
};

std::string fromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

Trace readTrace(const std::string& path) {
    Trace trace;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        Call call{};
        if (verb == "write") {
            std::string hex;
            call.kind = Call::Kind::Write;
            words >> call.inode >> call.offset >> hex;
            call.data = fromHex(hex);
        } else if (verb == "sync") {
            call.kind = Call::Kind::Sync;
            words >> call.inode;
        } else if (verb == "syncdir") {
            call.kind = Call::Kind::SyncDir;
        } else if (verb == "rename") {
            call.kind = Call::Kind::Rename;
            words >> call.inode >> call.from >> call.to;
        } else if (verb == "name") {
            unsigned long inode = 0;
            std::string name;
            words >> inode >> name;
            trace.firstName[inode] = name;
            continue;
        } else {
            ADD_FAILURE() << "unknown trace line: " << line;
            continue;
        }
        trace.calls.push_back(call);
    }
    return trace;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A piece of written data, or a rename: what may or may not reach the disk.
struct Unit {
    std::size_t call; // index into the trace
    bool isRename = false;
    unsigned long inode = 0;
    long offset = 0;
    std::string bytes;
};

struct Outcome {
    long crashPoints = 0, states = 0, oldStates = 0, newStates = 0;
    std::vector<std::string> faults; // the first few bad states, described
    long badStates = 0;
};

class Explorer {
public:
    Explorer(const Trace& trace, unsigned long oldInode, std::string oldText, std::string scratch)
        : trace_(trace), oldInode_(oldInode), oldText_(std::move(oldText)), scratch_(std::move(scratch)) {
        std::size_t written = 0;
        for (const Call& call : trace_.calls)
            if (call.kind == Call::Kind::Write) written += call.data.size();
        piece_ = std::max<std::size_t>(1, (written + MAX_PIECES - 1) / MAX_PIECES);
        for (std::size_t i = 0; i < trace_.calls.size(); ++i) {
            const Call& call = trace_.calls[i];
            if (call.kind == Call::Kind::Write) {
                for (std::size_t at = 0; at < call.data.size(); at += piece_)
                    units_.push_back({i, false, call.inode, call.offset + static_cast<long>(at),
                                      call.data.substr(at, piece_)});
            } else if (call.kind == Call::Kind::Rename) {
                units_.push_back({i, true, call.inode, 0, {}});
            }
        }
    }

    Outcome run() {
        testing_support::LogCapture quiet; // each damaged state logs a line as it is set aside
        Outcome outcome;
        for (std::size_t issued = 0; issued <= trace_.calls.size(); ++issued) {
            ++outcome.crashPoints;
            exploreCrashAfter(issued, issued == trace_.calls.size(), outcome);
        }
        return outcome;
    }

private:
    // Units issued before the crash, split into those a later sync made durable and the free ones.
    void exploreCrashAfter(std::size_t issued, bool flushReturned, Outcome& outcome) {
        std::vector<std::size_t> forced, free;
        for (std::size_t u = 0; u < units_.size(); ++u) {
            if (units_[u].call >= issued) continue;
            (durable(units_[u], issued) ? forced : free).push_back(u);
        }
        ASSERT_LE(free.size(), 20u) << "too many free units to enumerate";
        for (unsigned long mask = 0; mask < (1ul << free.size()); ++mask) {
            std::vector<bool> kept(units_.size(), false);
            for (std::size_t u : forced)
                kept[u] = true;
            for (std::size_t b = 0; b < free.size(); ++b)
                if (mask & (1ul << b)) kept[free[b]] = true;
            for (bool fullSize : {false, true}) {
                if (fullSize && !someDataLost(kept, issued)) continue; // the same state twice
                check(build(kept, issued, fullSize), flushReturned, issued, mask, fullSize, outcome);
            }
        }
    }

    bool durable(const Unit& unit, std::size_t issued) const {
        for (std::size_t i = unit.call + 1; i < issued; ++i) {
            const Call& call = trace_.calls[i];
            if (unit.isRename ? call.kind == Call::Kind::SyncDir
                              : (call.kind == Call::Kind::Sync && call.inode == unit.inode))
                return true;
        }
        return false;
    }

    bool someDataLost(const std::vector<bool>& kept, std::size_t issued) const {
        for (std::size_t u = 0; u < units_.size(); ++u)
            if (units_[u].call < issued && !units_[u].isRename && !kept[u]) return true;
        return false;
    }

    // The folder's names and contents in this crash state.
    std::map<std::string, std::string> build(const std::vector<bool>& kept, std::size_t issued,
                                             bool fullSize) {
        std::map<unsigned long, std::string> content{{oldInode_, oldText_}};
        std::map<unsigned long, std::size_t> logicalSize{{oldInode_, oldText_.size()}};
        std::map<std::string, unsigned long> names{{SETTINGS, oldInode_}};
        for (std::size_t u = 0; u < units_.size(); ++u) {
            const Unit& unit = units_[u];
            if (unit.call >= issued) continue;
            if (!content.count(unit.inode)) {
                content[unit.inode] = ""; // a new file: created empty
                auto name = trace_.firstName.find(unit.inode);
                if (name != trace_.firstName.end() && !names.count(name->second))
                    names[name->second] = unit.inode;
            }
            if (unit.isRename) {
                if (!kept[u]) continue;
                const Call& call = trace_.calls[unit.call];
                names.erase(call.from);
                names[call.to] = unit.inode;
                continue;
            }
            std::size_t end = static_cast<std::size_t>(unit.offset) + unit.bytes.size();
            logicalSize[unit.inode] = std::max(logicalSize[unit.inode], end);
            if (!kept[u]) continue;
            std::string& text = content[unit.inode];
            if (text.size() < end) text.resize(end, '\0');
            text.replace(static_cast<std::size_t>(unit.offset), unit.bytes.size(), unit.bytes);
        }
        std::map<std::string, std::string> files;
        for (const auto& [name, inode] : names) {
            std::string text = content[inode];
            if (fullSize && text.size() < logicalSize[inode]) text.resize(logicalSize[inode], '\0');
            files[name] = text;
        }
        return files;
    }

    void check(const std::map<std::string, std::string>& files, bool flushReturned, std::size_t issued,
               unsigned long mask, bool fullSize, Outcome& outcome) {
        ++outcome.states;
        std::error_code ec;
        fs::remove_all(scratch_, ec);
        fs::create_directories(scratch_);
        for (const auto& [name, text] : files)
            std::ofstream(scratch_ + "/" + name, std::ios::binary) << text;
        engine::SettingsStore store;
        store.load(scratch_ + "/" + SETTINGS);
        const int generation = crash_test::completeGeneration(store);
        bool good = generation == 1 || generation == 2;
        if (flushReturned && generation != 2) good = false; // a finished flush must survive
        if (generation == 1) ++outcome.oldStates;
        if (generation == 2) ++outcome.newStates;
        if (good) return;
        ++outcome.badStates;
        if (outcome.faults.size() < 3) {
            std::ostringstream what;
            what << "crash after " << issued << " of " << trace_.calls.size() << " calls, kept pieces mask "
                 << mask << (fullSize ? " (full size)" : "") << ": loads as "
                 << (generation < 0 ? (store.hasKey("generation") ? "a torn mix" : "defaults (lost)")
                                    : "generation " + std::to_string(generation))
                 << (flushReturned ? " after the flush returned" : "");
            outcome.faults.push_back(what.str());
        }
    }

    const Trace& trace_;
    unsigned long oldInode_;
    std::string oldText_;
    std::string scratch_;
    std::size_t piece_ = 1;
    std::vector<Unit> units_;
};

// Records one flush of generation 2 over generation 1 and explores its crash states.
Outcome recordAndExplore(bool dropFileSync, Trace& trace) {
    char pattern[] = "/tmp/glyphtrail-crashstates-XXXXXX";
    if (!::mkdtemp(pattern)) {
        ADD_FAILURE() << "mkdtemp";
        return {};
    }
    const std::string root = pattern, dir = root + "/data", path = dir + "/" + SETTINGS;
    fs::create_directories(dir);
    {
        engine::SettingsStore store;
        store.load(path);
        crash_test::writeGeneration(store, 1);
        EXPECT_TRUE(store.flush());
    }
    const std::string oldText = readAll(path);
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);

    const std::string tracePath = root + "/trace";
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("LD_PRELOAD", GT_IO_RECORDER, 1);
        ::setenv("GT_IO_TRACE", tracePath.c_str(), 1);
        ::setenv("GT_IO_DIR", dir.c_str(), 1);
        if (dropFileSync) ::setenv("GT_IO_DROP_FILE_SYNC", "1", 1);
        ::execl(GT_FLUSH_CHILD, GT_FLUSH_CHILD, path.c_str(), "2", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the recorded flush failed";
    {
        engine::SettingsStore written;
        written.load(path);
        EXPECT_EQ(crash_test::completeGeneration(written), 2)
            << "the flush itself did not write generation 2";
    }
    trace = readTrace(tracePath);
    Outcome outcome = Explorer(trace, st.st_ino, oldText, root + "/state").run();
    std::error_code ec;
    fs::remove_all(root, ec);
    return outcome;
}

bool has(const Trace& trace, Call::Kind kind) {
    for (const Call& call : trace.calls)
        if (call.kind == kind) return true;
    return false;
}

TEST(SettingsCrashStates, EveryCrashStateOfAFlushLoadsAsTheOldOrTheNewSettings) {
    Trace trace;
    const Outcome outcome = recordAndExplore(false, trace);
    // The recorder saw the whole protocol; an empty trace would make every state trivially old.
    ASSERT_TRUE(has(trace, Call::Kind::Write));
    ASSERT_TRUE(has(trace, Call::Kind::Rename));
    std::printf(
        "[ crash    ] %zu calls recorded, %ld crash points, %ld crash states checked: %ld old, %ld new, "
        "%ld bad\n",
        trace.calls.size(), outcome.crashPoints, outcome.states, outcome.oldStates, outcome.newStates,
        outcome.badStates);
    EXPECT_EQ(outcome.badStates, 0);
    for (const std::string& fault : outcome.faults)
        ADD_FAILURE() << fault;
    EXPECT_GT(outcome.oldStates, 0);
    EXPECT_GT(outcome.newStates, 0);
}

TEST(SettingsCrashStates, WithoutTheFsyncBeforeTheRenameSomeStateIsTornOrLost) {
    // The recorder drops the file's fsync: the rename may then reach the disk before the data, and the
    // explorer must find the state that shows it.
    Trace trace;
    const Outcome outcome = recordAndExplore(true, trace);
    ASSERT_FALSE(has(trace, Call::Kind::Sync));
    std::printf(
        "[ crash    ] self-check, the file's fsync dropped on purpose: the explorer finds %ld of %ld crash "
        "states bad, e.g. %s\n",
        outcome.badStates, outcome.states, outcome.faults.empty() ? "none" : outcome.faults[0].c_str());
    EXPECT_GT(outcome.badStates, 0);
}

} // namespace
