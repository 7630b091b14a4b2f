#pragma once
// Script commands, run in order on the game's own clock. A script drives the real scenes with
// touches, keys and platform callbacks, and takes screenshots and scene dumps.
#include "engine/base/Vec2.h"
#include "engine/events/EventKeyboard.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct ScriptCommand {
    enum class Kind {
        Wait,
        Tap,
        Drag,
        Press,   // a finger goes down and stays down
        Move,    // the held finger moves through the points
        Release, // the held finger lifts where it is
        KeyBack,
        Key, // a named key other than back, pressed and let go (code)
        Screenshot,
        Dump,
        Platform,
        DeepLink,
        Background,
        Foreground,
        Quit
    };
    Kind kind = Kind::Wait;
    float seconds = 0;                // Wait
    std::vector<engine::Vec2> points; // Tap and Press (one), Drag (two or more), Move (one or more)
    std::vector<std::string> args;    // Screenshot, Dump, Platform, DeepLink
    engine::KeyCode code = engine::KeyCode::NONE; // Key
    int line = 0;
};

// The longest script line, in bytes without its newline; a longer line is an error, never split.
constexpr std::size_t MAX_SCRIPT_LINE = 8191;
// Coordinates beyond this many design points from the origin are refused: no screen is that large, and
// a drag across such a distance would take billions of steps.
constexpr float MAX_SCRIPT_COORDINATE = 100000.0f;

// Parses one line. Blank lines and comments give nullopt with an empty error; a bad line gives nullopt
// and the error. Words may be double-quoted ("a title") to hold spaces.
std::optional<ScriptCommand> parseScriptLine(const std::string& line, std::string& error);

// What running a command does to the program.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual void touchDown(engine::Vec2 point) = 0;
    virtual void touchMove(engine::Vec2 point) = 0;
    virtual void touchUp(engine::Vec2 point) = 0;
    virtual void backKey() = 0;
    virtual void key(engine::KeyCode code) = 0;
    virtual void screenshot(const std::string& name) = 0;
    virtual void dump(const std::string& file) = 0;
    virtual void platform(const std::vector<std::string>& args) = 0;
    virtual void deepLink(const std::string& link) = 0;
    virtual void background() = 0;
    virtual void foreground() = 0;
    virtual void quit() = 0;
};

class ScriptRunner {
public:
    enum class Step {
        Tick, // advance the game clock by one frame
        Hold, // waiting for standard input: do not advance the clock
        Done  // the script has ended
    };

    // Takes ownership of the stream; `interactive` (standard input) waits for lines without blocking.
    ScriptRunner(std::FILE* stream, bool interactive, float frameSeconds);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;
    // A runner for FILE ("-" for standard input); null with `error` filled when it cannot be read.
    static std::unique_ptr<ScriptRunner> open(const std::string& file, float frameSeconds,
                                              std::string& error);

    // Runs whatever is due before the next frame.
    Step beforeFrame(ScriptHost& host);
    bool failed() const { return failed_; }
    // Seconds of a `wait` with nothing else queued (the coming frames only advance the clock); else 0.
    float secondsOfWait() const { return micro_.empty() && !ended_ ? waitLeft_ : 0.0f; }
    int linesRun() const { return linesRun_; }

private:
    struct Micro {
        enum class Kind { Down, Move, Up, Frame } kind;
        engine::Vec2 point;
    };
    bool readLine(std::string& line, bool& wouldBlock);
    void expand(const ScriptCommand& command, ScriptHost& host, bool& quit);
    // Queues the moves (one per frame, small steps) from `from` through `to`.
    void queueMoves(engine::Vec2 from, engine::Vec2 to);
    void stop(const std::string& error);

    std::FILE* stream_;
    bool interactive_;
    float frame_;
    float waitLeft_ = 0;
    std::deque<Micro> micro_;
    std::string partial_;
    int lineNumber_ = 0;
    int linesRun_ = 0;
    bool ended_ = false;
    bool failed_ = false;
    std::optional<engine::Vec2> held_; // where the finger of `press` is, until `release`
};

} // namespace host
