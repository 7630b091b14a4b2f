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

private:
    std::string last;
    std::string clock;
    const void* screen = nullptr; // the root layer the clock belongs to
};

} // namespace host
