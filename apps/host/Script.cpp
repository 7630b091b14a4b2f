/*
 * Turns script text into timed calls on a ScriptHost. The frame loop calls beforeFrame() ahead of
 * each frame; it first serves a running wait, then queued touch steps, and only when both are used
 * up reads, parses and expands the next line, so commands never overlap. expand() either calls the
 * host at once or fills the queue that beforeFrame() drains up to each frame marker. A line that
 * does not parse marks the script failed but lets it go on, while stop() ends it.
 */
#include "apps/host/Script.h"

#include "engine/base/Log.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace host {

namespace {

// Points between two drag samples, so a drag crosses every key on its way.
constexpr float DRAG_STEP_POINTS = 8.0f;

// Splits at blanks outside quotes. Quotes may open inside a word, so ab"c d" is one word, abc d,
// and "" gives an empty word because the quote alone sets inWord. There is no escape for a quote
// mark. An open quote still yields words, so the caller has to look at error first.
std::vector<std::string> splitWords(const std::string& line, std::string& error) {
    std::vector<std::string> words;
    std::string current;
    bool inWord = false, quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '"')
                quoted = false;
            else
                current += c;
            continue;
        }
        // Checked only outside quotes, and also in mid-word: tap#1 reads as tap.
        if (c == '#') break;
        if (c == '"') {
            quoted = true;
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inWord) words.push_back(current);
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (quoted) error = "unterminated quotation mark";
    if (inWord) words.push_back(current);
    return words;
}

bool toFloat(const std::string& text, float& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtof(text.c_str(), &end);
    // strtof stops at the first character it cannot use, so 12x leaves end at x and is refused. An
    // empty text would leave end on the terminator and pass as 0, hence its own test. `out` is
    // written even on failure.
    return !text.empty() && *end == '\0' && errno == 0 && std::isfinite(out);
}

bool isSaneCoordinate(float value) {
    return std::isfinite(value) && std::fabs(value) <= MAX_SCRIPT_COORDINATE;
}

} // namespace

std::optional<ScriptCommand> parseScriptLine(const std::string& line, std::string& error) {
    error.clear();
    std::vector<std::string> words = splitWords(line, error);
    if (!error.empty() || words.empty()) return std::nullopt;
    ScriptCommand command;
    const std::string& verb = words[0];
    // `minimum` counts points, not words. With a minimum of 2, "drag 0 0 10" has 4 words where 5
    // are needed, and "drag 0 0 10 0 10" has an unpaired number; both are refused. Points added
    // before a bad number do no harm, since the callers then drop the whole command.
    auto points = [&](std::size_t minimum) {
        if (words.size() < 1 + minimum * 2 || (words.size() - 1) % 2 != 0) {
            error = verb + " needs " + (minimum == 1 ? "X Y" : "X1 Y1 X2 Y2 ...");
            if (verb == "move") error = "move needs X Y ...";
            return false;
        }
        for (std::size_t i = 1; i + 1 < words.size(); i += 2) {
            float x = 0, y = 0;
            if (!toFloat(words[i], x) || !toFloat(words[i + 1], y)) {
                error = "not a number in: " + line;
                return false;
            }
            if (!isSaneCoordinate(x) || !isSaneCoordinate(y)) {
                error = verb + ": coordinates must be finite and within " +
                        std::to_string(static_cast<int>(MAX_SCRIPT_COORDINATE)) +
                        " design points of the origin";
                return false;
            }
            command.points.emplace_back(x, y);
        }
        return true;
    };
    if (verb == "wait") {
        command.kind = ScriptCommand::Kind::Wait;
        if (words.size() != 2 || !toFloat(words[1], command.seconds) || command.seconds < 0) {
            error = "wait needs SECONDS";
            return std::nullopt;
        }
    } else if (verb == "tap") {
        command.kind = ScriptCommand::Kind::Tap;
        // points(1) alone would accept several points, so the word count is tested first. When
        // that test fails, points() has not run and error is still empty; otherwise its more exact
        // message is kept.
        if (words.size() != 3 || !points(1)) {
            if (error.empty()) error = "tap needs X Y";
            return std::nullopt;
        }
    } else if (verb == "drag") {
        command.kind = ScriptCommand::Kind::Drag;
        if (!points(2)) return std::nullopt;
    } else if (verb == "press") {
        command.kind = ScriptCommand::Kind::Press;
        if (words.size() != 3 || !points(1)) {
            if (error.empty()) error = "press needs X Y";
            return std::nullopt;
        }
    } else if (verb == "move") {
        command.kind = ScriptCommand::Kind::Move;
        if (words.size() < 3 || !points(1)) {
            if (error.empty()) error = "move needs X Y ...";
            return std::nullopt;
        }
    } else if (verb == "release" && words.size() == 1) {
        command.kind = ScriptCommand::Kind::Release;
    } else if (verb == "key") {
        struct NamedKey {
            const char* name;
            engine::KeyCode code;
        };
        static constexpr NamedKey KEYS[] = {
            {"escape", engine::KeyCode::ESCAPE},   {"backspace", engine::KeyCode::BACKSPACE},
            {"tab", engine::KeyCode::TAB},         {"shift-tab", engine::KeyCode::BACK_TAB},
            {"left", engine::KeyCode::LEFT_ARROW}, {"right", engine::KeyCode::RIGHT_ARROW},
            {"up", engine::KeyCode::UP_ARROW},     {"down", engine::KeyCode::DOWN_ARROW},
            {"enter", engine::KeyCode::ENTER},     {"space", engine::KeyCode::SPACE},
        };
        // back is kept out of the table because it has its own kind, which reaches the host
        // through backKey() instead of key().
        if (words.size() == 2 && words[1] == "back") {
            command.kind = ScriptCommand::Kind::KeyBack;
        } else {
            const NamedKey* named = nullptr;
            for (const NamedKey& k : KEYS)
                if (words.size() == 2 && words[1] == k.name) named = &k;
            if (!named) {
                error =
                    "key needs one of: back escape backspace tab shift-tab left right up down enter space";
                return std::nullopt;
            }
            command.kind = ScriptCommand::Kind::Key;
            command.code = named->code;
        }
    } else if (verb == "screenshot") {
        command.kind = ScriptCommand::Kind::Screenshot;
        if (words.size() != 2) {
            error = "screenshot needs NAME";
            return std::nullopt;
        }
        command.args = {words[1]};
    } else if (verb == "dump") {
        command.kind = ScriptCommand::Kind::Dump;
        if (words.size() > 2) {
            error = "dump takes at most one FILE";
            return std::nullopt;
        }
        if (words.size() == 2) command.args = {words[1]};
    } else if (verb == "platform") {
        command.kind = ScriptCommand::Kind::Platform;
        if (words.size() < 2) {
            error = "platform needs a callback name";
            return std::nullopt;
        }
        command.args.assign(words.begin() + 1, words.end());
    } else if (verb == "deeplink") {
        command.kind = ScriptCommand::Kind::DeepLink;
        if (words.size() != 2) {
            error = "deeplink needs LINK";
            return std::nullopt;
        }
        command.args = {words[1]};
    } else if (verb == "background" && words.size() == 1) {
        command.kind = ScriptCommand::Kind::Background;
    } else if (verb == "foreground" && words.size() == 1) {
        command.kind = ScriptCommand::Kind::Foreground;
    } else if (verb == "quit" && words.size() == 1) {
        command.kind = ScriptCommand::Kind::Quit;
    } else {
        error = "unknown command: " + line;
        return std::nullopt;
    }
    return command;
}

ScriptRunner::ScriptRunner(std::FILE* stream, bool interactive, float frameSeconds)
    : stream_(stream), interactive_(interactive), frame_(frameSeconds) {}

// stream_ is null once standard input has ended, and stdin itself belongs to the process, so
// neither is closed here.
ScriptRunner::~ScriptRunner() {
    if (stream_ && stream_ != stdin) std::fclose(stream_);
}

std::unique_ptr<ScriptRunner> ScriptRunner::open(const std::string& file, float frameSeconds,
                                                 std::string& error) {
    if (file == "-") return std::make_unique<ScriptRunner>(stdin, true, frameSeconds);
    std::FILE* stream = std::fopen(file.c_str(), "r");
    if (!stream) {
        error = "cannot read the script " + file;
        return nullptr;
    }
    return std::make_unique<ScriptRunner>(stream, false, frameSeconds);
}

// False has three meanings for beforeFrame(): wouldBlock set means try again at a later frame,
// ended_ set means stop() was called, and neither means the input is used up.
bool ScriptRunner::readLine(std::string& line, bool& wouldBlock) {
    wouldBlock = false;
    if (!stream_) return false;
    // A line ends at its newline; one longer than the cap, or one holding a NUL byte, stops the script
    // with an error (splitting it or cutting it at the NUL would run something nobody wrote).
    auto checked = [&](std::string text) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.find('\0') != std::string::npos) {
            // lineNumber_ goes up only after a line has been returned, hence the + 1.
            stop("line " + std::to_string(lineNumber_ + 1) + " holds a NUL byte");
            return false;
        }
        line = std::move(text);
        return true;
    };
    auto tooLong = [&] {
        stop("line " + std::to_string(lineNumber_ + 1) + " is longer than " +
             std::to_string(MAX_SCRIPT_LINE) + " bytes");
        return false;
    };
    if (interactive_) {
        // Read what standard input has without blocking the frame loop.
        for (;;) {
            auto newline = partial_.find('\n');
            if (newline != std::string::npos) {
                if (newline > MAX_SCRIPT_LINE) return tooLong();
                std::string text = partial_.substr(0, newline);
                partial_.erase(0, newline + 1);
                return checked(std::move(text));
            }
            // Without this a line that never ends would grow the buffer for ever; as a read adds
            // at most 4096 bytes, it holds 8191 + 4096 = 12287 at the most.
            if (partial_.size() > MAX_SCRIPT_LINE) return tooLong();
            pollfd pfd{STDIN_FILENO, POLLIN, 0};
            if (poll(&pfd, 1, 0) <= 0) {
                wouldBlock = true;
                return false;
            }
            char buffer[4096];
            // Read straight from the descriptor: stdio could take lines into its own buffer, where
            // poll() would not see them.
            ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                // Later calls return at the top of the function. A last line without a newline is
                // still run first.
                stream_ = nullptr;
                if (partial_.empty()) return false;
                std::string text;
                text.swap(partial_);
                return checked(std::move(text));
            }
            partial_.append(buffer, static_cast<std::size_t>(n));
        }
    }
    std::string text;
    for (;;) {
        int c = std::fgetc(stream_);
        if (c == EOF) {
            if (text.empty()) return false;
            return checked(std::move(text));
        }
        if (c == '\n') return checked(std::move(text));
        // Tested before the byte is added, so 8191 bytes followed by a newline pass and a further
        // byte stops the script.
        if (text.size() == MAX_SCRIPT_LINE) return tooLong();
        text += static_cast<char>(c);
    }
}

void ScriptRunner::stop(const std::string& error) {
    GT_LOGE("script", "%s", error.c_str());
    failed_ = true;
    ended_ = true;
}

void ScriptRunner::queueMoves(engine::Vec2 from, engine::Vec2 to) {
    // A 20-point leg gives ceil(20 / 8) = 3 moves, at one, two and three thirds of the way. The
    // floor of 1 keeps a leg of no length to one move and one frame. The longest allowed leg,
    // corner to corner, is about 282843 points or 35356 steps.
    int steps = std::max(1, static_cast<int>(std::ceil(from.distance(to) / DRAG_STEP_POINTS)));
    for (int s = 1; s <= steps; ++s) {
        micro_.push_back({Micro::Kind::Move, from + (to - from) * (static_cast<float>(s) / steps)});
        micro_.push_back({Micro::Kind::Frame, {}});
    }
}

// Called only with the wait and the queue both used up, so a host call made here comes after the
// touches of earlier lines. A refused command calls stop(), which beforeFrame() sees through
// ended_.
void ScriptRunner::expand(const ScriptCommand& command, ScriptHost& host, bool& quit) {
    using K = ScriptCommand::Kind;
    switch (command.kind) {
    case K::Wait:
        waitLeft_ = command.seconds;
        break;
    case K::Tap: // a drag that stays on its one point
    case K::Drag: {
        if (held_) {
            stop("line " + std::to_string(command.line) + ": a finger is held down (release it first)");
            break;
        }
        // The frame after each event lets the game see it before the next. A tap has one point, so
        // the loop adds nothing and it takes 2 frames; a 20-point drag takes 1 + 3 + 1 = 5.
        micro_.push_back({Micro::Kind::Down, command.points[0]});
        micro_.push_back({Micro::Kind::Frame, {}});
        for (std::size_t i = 1; i < command.points.size(); ++i)
            queueMoves(command.points[i - 1], command.points[i]);
        micro_.push_back({Micro::Kind::Up, command.points.back()});
        micro_.push_back({Micro::Kind::Frame, {}});
        break;
    }
    case K::Press:
        if (held_) {
            stop("line " + std::to_string(command.line) + ": a finger is already held down");
            break;
        }
        // Set as soon as the steps are queued; the next line is not read until they have been
        // sent, so it cannot see a finger that is not yet down.
        held_ = command.points[0];
        micro_.push_back({Micro::Kind::Down, command.points[0]});
        micro_.push_back({Micro::Kind::Frame, {}});
        break;
    case K::Move:
        if (!held_) {
            stop("line " + std::to_string(command.line) + ": move needs a finger held down by press");
            break;
        }
        for (engine::Vec2 to : command.points) {
            queueMoves(*held_, to);
            held_ = to;
        }
        break;
    case K::Release:
        if (!held_) {
            stop("line " + std::to_string(command.line) + ": release needs a finger held down by press");
            break;
        }
        micro_.push_back({Micro::Kind::Up, *held_});
        micro_.push_back({Micro::Kind::Frame, {}});
        held_.reset();
        break;
    case K::KeyBack:
        host.backKey();
        break;
    case K::Key:
        host.key(command.code);
        break;
    case K::Screenshot:
        host.screenshot(command.args[0]);
        break;
    case K::Dump:
        host.dump(command.args.empty() ? "" : command.args[0]);
        break;
    case K::Platform:
        host.platform(command.args);
        break;
    case K::DeepLink:
        host.deepLink(command.args[0]);
        break;
    case K::Background:
        host.background();
        break;
    case K::Foreground:
        host.foreground();
        break;
    case K::Quit:
        host.quit();
        quit = true;
        break;
    }
}

ScriptRunner::Step ScriptRunner::beforeFrame(ScriptHost& host) {
    for (;;) {
        if (ended_) return Step::Done;
        if (waitLeft_ > 0) {
            waitLeft_ -= frame_;
            // The wait is rounded up to whole frames: 0.05 s at 0.02 s a frame leaves 0.03, 0.01,
            // then below zero, so 3 ticks. A remainder under a hundredth of a frame is taken as
            // rounding error, which would otherwise cost one more tick.
            if (waitLeft_ < frame_ * 0.01f) waitLeft_ = 0;
            return Step::Tick;
        }
        if (!micro_.empty()) {
            Micro next = micro_.front();
            micro_.pop_front();
            switch (next.kind) {
            case Micro::Kind::Down:
                host.touchDown(next.point);
                break;
            case Micro::Kind::Move:
                host.touchMove(next.point);
                break;
            case Micro::Kind::Up:
                host.touchUp(next.point);
                break;
            case Micro::Kind::Frame:
                return Step::Tick;
            }
            continue;
        }
        std::string line;
        bool wouldBlock = false;
        if (!readLine(line, wouldBlock)) {
            if (wouldBlock) return Step::Hold;
            if (ended_) return Step::Done;
            ended_ = true;
            return Step::Done;
        }
        // Blank and comment lines count too, so the number matches the script as written.
        ++lineNumber_;
        std::string error;
        std::optional<ScriptCommand> command = parseScriptLine(line, error);
        if (!command) {
            // An empty error means a blank or comment line. A bad one only marks the failure, and
            // the next line is read in the same call.
            if (!error.empty()) {
                GT_LOGE("script", "line %d: %s", lineNumber_, error.c_str());
                failed_ = true;
            }
            continue;
        }
        command->line = lineNumber_;
        ++linesRun_;
        bool quit = false;
        expand(*command, host, quit);
        if (quit || ended_) {
            ended_ = true;
            return Step::Done;
        }
    }
}

} // namespace host
