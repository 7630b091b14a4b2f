#pragma once
// The keyboard's place on the board: a focus that the arrow keys move over the 5 x 5 keys, and what each
// key press means for the trace. A plain value: the play scene draws the focus ring and applies the
// step; the rules are tested with tables.
//
// Arrows move the focus (row 0 is the bottom row, so Up is row + 1); the first arrow, Space or Enter
// only shows the focus, on the centre key. Space or Enter starts a trace on the focused key, adds the
// focused key when it is bonded to the trace's end and not on it (the rule a finger follows), and
// finishes the trace when the focus is on its end. Backspace steps back (the one-key trace is dropped);
// Escape drops the trace. Without a trace Backspace and Escape are not the board's: they pass on (the
// back key).
#include "game/play/PuzzleModel.h"

#include "engine/events/EventKeyboard.h"

namespace game {

class BoardCursor {
public:
    // The key the focus appears on first: the centre of the board.
    static constexpr int START_KEY = 12;

    enum class Step {
        PASS,      // not a board key: others may use it
        NONE,      // the board's, but nothing changes (an edge, a key the trace cannot take)
        SHOW,      // the focus appears
        MOVE,      // the focus moved
        START,     // a trace starts on the focused key
        EXTEND,    // the focused key joins the trace
        FINISH,    // the trace is judged
        STEP_BACK, // the trace's last key leaves it (the focus goes to the new end)
        CANCEL,    // the trace is dropped without a verdict
    };

    // What `key` means with this puzzle; `tracing`: a keyboard trace is held. Moves the focus.
    Step press(engine::KeyCode key, const PuzzleModel& puzzle, bool tracing);

    bool isShown() const { return shown; }
    int getFocus() const { return focus; }
    void hide() { shown = false; }

private:
    Step move(int dColumn, int dRow);

    int focus = START_KEY;
    bool shown = false;
};

} // namespace game
