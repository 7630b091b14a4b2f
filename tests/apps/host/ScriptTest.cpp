// Script lines: what parses, what is refused with a clear error, and what the runner hands the host,
// frame by frame, including a finger held down across lines and hostile input (endless, NUL-holding
// or overlong lines).
#include "apps/host/Script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using host::ScriptCommand;
using host::ScriptRunner;

struct ParseCase {
    const char* line;
    bool ok;
    // Compared as a substring of the message, and for refused lines alone, so accepted rows leave
    // it empty.
    const char* errorPart; // for refused lines: a piece of the error
};

TEST(ScriptParse, KeyNamesGiveTheEngineKeyCodes) {
    const std::pair<const char*, engine::KeyCode> cases[] = {
        {"key escape", engine::KeyCode::ESCAPE},   {"key backspace", engine::KeyCode::BACKSPACE},
        {"key tab", engine::KeyCode::TAB},         {"key shift-tab", engine::KeyCode::BACK_TAB},
        {"key left", engine::KeyCode::LEFT_ARROW}, {"key right", engine::KeyCode::RIGHT_ARROW},
        {"key up", engine::KeyCode::UP_ARROW},     {"key down", engine::KeyCode::DOWN_ARROW},
        {"key enter", engine::KeyCode::ENTER},     {"key space", engine::KeyCode::SPACE},
    };
    for (const auto& [line, code] : cases) {
        // Declared inside the loop so that a failure message shows the error of this line and not
        // one left over from an earlier case.
        std::string error;
        const auto command = host::parseScriptLine(line, error);
        ASSERT_TRUE(command.has_value()) << line << ": " << error;
        EXPECT_EQ(command->kind, host::ScriptCommand::Kind::Key) << line;
        EXPECT_EQ(command->code, code) << line;
    }
}

// The table probes both sides of the coordinate limit: 100000 and -100000 pass, 100001 does not.
// 3e38 still fits a float but is refused by the same range check, while inf and nan are turned
// away as not being numbers. Points come in pairs, so "move 1 2 3" fails for its odd count.
TEST(ScriptParse, AcceptsTheLanguageAndRefusesWhatItCannotRun) {
    const ParseCase cases[] = {
        {"tap 10 20", true, ""},
        {"drag 0 0 100 100 200 0", true, ""},
        {"press 5 5", true, ""},
        {"move 10 10", true, ""},
        {"move 10 10 20 20 30 30", true, ""},
        {"release", true, ""},
        {"drag 0 0 100000 -100000", true, ""},
        {"drag 0 0 3e38 3e38", false, "finite and within"},
        {"drag 0 0 1e10 0", false, "finite and within"},
        {"tap 100001 0", false, "finite and within"},
        {"press 0 -1e9", false, "finite and within"},
        {"move 0 inf", false, "not a number"},
        {"tap nan 0", false, "not a number"},
        {"drag 0 0", false, "drag needs"},
        {"move", false, "move needs"},
        {"move 1 2 3", false, "move needs"},
        {"press 1", false, "press needs"},
        {"release now", false, "unknown command"},
        {"key delete", false, "key needs one of"},
        {"key", false, "key needs one of"},
        {"key tab enter", false, "key needs one of"},
        {"key back", true, ""},
        {"key shift-tab", true, ""},
    };
    for (const ParseCase& c : cases) {
        std::string error;
        auto command = host::parseScriptLine(c.line, error);
        EXPECT_EQ(command.has_value(), c.ok) << c.line << ": " << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.line << ": " << error;
        }
    }
}

// Records what the runner does, one string per call; "frame" marks a tick of the game clock.
class RecordingHost : public host::ScriptHost {
public:
    // Calls are appended in the order they arrive, so comparing the whole vector checks order as
    // well as content.
    std::vector<std::string> log;
    void touchDown(engine::Vec2 p) override { point("down", p); }
    void touchMove(engine::Vec2 p) override { point("move", p); }
    void touchUp(engine::Vec2 p) override { point("up", p); }
    void backKey() override { log.push_back("back"); }
    void key(engine::KeyCode code) override {
        // The code is logged as its numeric enum value, so an expectation on a key entry has to
        // use the number and not the script's name for the key.
        log.push_back("key " + std::to_string(static_cast<int>(code)));
    }
    void screenshot(const std::string& name) override { log.push_back("screenshot " + name); }
    // The arguments of dump, platform and deepLink are dropped: an entry shows that the call came,
    // not what it carried.
    void dump(const std::string&) override { log.push_back("dump"); }
    void platform(const std::vector<std::string>&) override { log.push_back("platform"); }
    void deepLink(const std::string&) override { log.push_back("deeplink"); }
    void background() override { log.push_back("background"); }
    void foreground() override { log.push_back("foreground"); }
    void quit() override { log.push_back("quit"); }

private:
    void point(const char* what, engine::Vec2 p) {
        char text[64];
        // %g leaves out trailing zeros, so a point at 8.0, 0.0 is logged as "move 8 0", the form
        // the expected lists use. A text too long for the buffer would be cut short, not written
        // past its end.
        std::snprintf(text, sizeof text, "%s %g %g", what, double(p.x), double(p.y));
        log.push_back(text);
    }
};

// Runs a script given as bytes to its end (or a frame limit); the host's log, with frames marked.
struct ScriptResult {
    std::vector<std::string> log;
    bool failed = false;
    // Counts the steps that went on to a frame; the step that returned Done is not among them.
    int frames = 0;
};

// The bytes are written by count, not as a C string, so a NUL inside the script reaches the
// runner. The rewind is needed because reading starts where the stream stands, which after the
// write is its end.
ScriptResult runBytes(const std::string& bytes, int frameLimit = 10000) {
    std::FILE* stream = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::rewind(stream);
    ScriptRunner runner(stream, false, 1.0f / 60.0f);
    RecordingHost host;
    ScriptResult run;
    // Commands run inside beforeFrame, ahead of the "frame" mark they belong to. Done leaves the
    // loop before a mark is added, so what the last call did stands at the end of the log with no
    // "frame" after it. The limit keeps a script that does not end from hanging the test.
    while (run.frames < frameLimit) {
        ScriptRunner::Step step = runner.beforeFrame(host);
        if (step == ScriptRunner::Step::Done) break;
        ++run.frames;
        host.log.push_back("frame");
    }
    run.log = host.log;
    run.failed = runner.failed();
    return run;
}

TEST(ScriptRun, AHeldFingerMovesAcrossLinesAndLiftsOnRelease) {
    // The move from 0 to 16 arrives as two steps, 8 and 16, with a frame after each. The
    // screenshot shares a frame with the first step, and dump shares one with the release, which
    // takes no point and lifts at 16 0, where the finger last was.
    ScriptResult run = runBytes("press 0 0\nscreenshot held\nmove 16 0\ndump\nrelease\nkey back\n");
    EXPECT_FALSE(run.failed);
    EXPECT_EQ(run.log, (std::vector<std::string>{"down 0 0", "frame", "screenshot held", "move 8 0", "frame",
                                                 "move 16 0", "frame", "dump", "up 16 0", "frame", "back"}));
}

TEST(ScriptRun, FingerCommandsOutOfTurnStopTheScriptWithAnError) {
    // Four ways to be out of turn: moving or releasing with no finger down, and pressing or
    // dragging while one is held. The closing tap is a marker: its "down 5 5" would appear in the
    // log if the script went on.
    for (const char* script : {"move 1 1\ntap 5 5\n", "release\ntap 5 5\n", "press 1 1\npress 2 2\ntap 5 5\n",
                               "press 1 1\ndrag 0 0 9 9\ntap 5 5\n"}) {
        ScriptResult run = runBytes(script);
        EXPECT_TRUE(run.failed) << script;
        for (const std::string& entry : run.log)
            EXPECT_NE(entry, "down 5 5") << script << ": the script ran on after the error";
    }
}

TEST(ScriptRun, ALineOverTheCapIsAnErrorNotSplit) {
    // The longest line allowed runs; one byte more stops the script before anything of it runs.
    const std::string longest = "#" + std::string(host::MAX_SCRIPT_LINE - 1, 'x');
    // The "#" and the x's make exactly MAX_SCRIPT_LINE bytes, so the newline is not counted
    // against the cap. The line is a comment and takes no frame, which is why the tap's "down 1 2"
    // is the first entry.
    ScriptResult fits = runBytes(longest + "\ntap 1 2\n");
    EXPECT_FALSE(fits.failed);
    EXPECT_EQ(fits.log.front(), "down 1 2");

    // "tap 1 2 " followed by the spaces is 8 bytes over the cap. Cut at the cap, its first piece
    // would still be a valid tap, so an empty log shows that the line was not split and run.
    const std::string over = "tap 1 2 " + std::string(host::MAX_SCRIPT_LINE, ' ') + "\ntap 3 4\n";
    ScriptResult refused = runBytes(over);
    EXPECT_TRUE(refused.failed);
    EXPECT_TRUE(refused.log.empty());
}

TEST(ScriptRun, ANulByteInALineIsAnError) {
    // The length 28 is given because building the string from the literal alone would stop at the
    // NUL after 7 characters. Read as a C string this line would be the valid command "tap 1 2",
    // so only a check of the bytes read can refuse it.
    ScriptResult run = runBytes(std::string("tap 1 2\0 # the rest\ntap 3 4\n", 28));
    EXPECT_TRUE(run.failed);
    EXPECT_TRUE(run.log.empty()) << "nothing of the line, nor anything after it, runs";
}

TEST(ScriptRun, AnEndlessLineWithoutNewlineEndsTheScript) {
    std::string error;
    auto runner = ScriptRunner::open("/dev/zero", 1.0f / 60.0f, error);
    ASSERT_TRUE(runner) << error;
    RecordingHost host;
    // The device gives zero bytes without end and no newline, so this call can return only if the
    // runner limits how much it reads for one line.
    EXPECT_EQ(runner->beforeFrame(host), ScriptRunner::Step::Done);
    EXPECT_TRUE(runner->failed());
    EXPECT_TRUE(host.log.empty());
}

} // namespace
