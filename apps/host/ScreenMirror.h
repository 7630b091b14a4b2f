#pragma once
// What a screen reader needs of the running screen, described as JSON text for a front end that keeps
// an off-screen copy of it (the browser page's mirror of real buttons and a live region):
//   {"screen": "Puzzle, animals, stage 1", "texts": ["Exit Puzzle?", ...],
//    "controls": [{"label": "Back"}, ...], "words": [{"word": "CAT", "found": false}, ...],
//    "clock": "3:00"}
// "controls" are game::findRunningControls() in their order; "texts" are the labels of an overlay (a
// dialog's title and message) other than its buttons' captions; "words" and "clock" only on the play
// screen. The clock is given on each whole minute and through the last 10 seconds, and otherwise keeps
// the value it had, so a reader is not told every second.
//
// The clock is also spoken (takeClockSpeech, for the live region): "2 minutes left" on each whole minute,
// "10 seconds left" and then the bare seconds "9" ... "1" through the last ten seconds.
#include <optional>
#include <string>

namespace engine {
class Engine;
}

namespace host {

class ScreenMirror {
public:
    // The description of the running screen now.
    std::string describe(engine::Engine& engine);
    // The description when it differs from the one returned last; nullopt when it is the same.
    std::optional<std::string> poll(engine::Engine& engine);
    // Taps control `index` of the running screen when its label is still `label` (the page's copy may
    // be a frame behind); false when there is no such control.
    static bool activate(int index, const std::string& label);

    // What the live region should say of the clock since the last describe() or poll(), once, at game
    // time `now` (Engine::getTotalTime). Nothing for the screen's first clock, when time was added, at
    // 0:00 (the game itself says "Time's up"), or within QUIET_SECONDS of another announcement (see
    // heard()): a second missed is never said late, and the next one is said in full ("5 seconds left").
    std::optional<std::string> takeClockSpeech(double now);
    // The game announced something else (a found word, a focused key) at game time `at`.
    void heard(double at) { heardAt = at; }
    // Seconds after another announcement in which the clock keeps quiet, so a reader is not flooded.
    static constexpr double QUIET_SECONDS = 1.0;

private:
    std::string last;
    std::string clock;
    int pendingSeconds = 0; // the clock told now, not yet spoken (0: nothing to say)
    int spokenSeconds = -1; // the clock last spoken, while the seconds run on one after another
    double heardAt = -1e9;
    const void* screen = nullptr; // the root layer the clock belongs to
};

} // namespace host
